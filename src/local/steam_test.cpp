// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/localpath.h"
#include "local/steam.h"
#include "local/steam_internal.h"
#include "local/discovery_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "local/local_test_support.h"
#include "local/steam_test_support.h"

namespace skid::local {
namespace {

using namespace localtest;
using namespace steamtest;
using platform::RegistryRoot;

// Tests for the Steam lookup, run against real folders and files. Most tests set up a layout
// (registry values or a HOME, a libraryfolders.vdf, app manifests, game folders), then check what
// one stage makes of it: roots from the registry, libraries from a root, the game from its
// libraries, and last the root that owns a folder. SteamTest and SteamGameTest hold a
// RegistryGuard, while SteamHomeTest goes without one to reach the packaged roots as well. Folders
// are really created because duplicates are found with sameDir, which needs both sides to exist; a
// path left uncreated is itself a case. The closing table pins down isLocal, the check SteamGame
// makes on a manifest's installdir.
class SteamTest : public AppDataTest {
 protected:
  // Built with the fixture, so it is in place before SetUp and the test body. GoogleTest makes a
  // new fixture for each test.
  RegistryGuard reg;
};

// These two paths must match the LocalMachine entries of steamRootList, which reads the
// WOW6432Node one first.
constexpr const char* wowSteam = R"(SOFTWARE\WOW6432Node\Valve\Steam)";
constexpr const char* machineSteam = R"(SOFTWARE\Valve\Steam)";

// The value comes back with %ProgramFiles% still in it, since registryString does not expand. The
// two misses change one thing at a time, first the registry root and then the value name, and each
// ends as the empty string of value_or.
TEST_F(SteamTest, RegistryString) {
  reg.setSteamPath(RegistryRoot::LocalMachine, machineSteam, "InstallPath", "%ProgramFiles%\\Steam");
  EXPECT_EQ(registryString(RegistryRoot::LocalMachine, machineSteam, "InstallPath"), "%ProgramFiles%\\Steam");
  EXPECT_EQ(registryString(RegistryRoot::CurrentUser, machineSteam, "InstallPath"), "");
  EXPECT_EQ(registryString(RegistryRoot::LocalMachine, machineSteam, "SteamPath"), "");
}

TEST_F(SteamTest, SteamRoots) {
  fs::create_directories(fsio::toPath(at("Steam")));
  fs::create_directories(fsio::toPath(at("Other")));
  const std::string steam = at("Steam"), other = at("Other"), gone = at("Gone");
  // user, wow and machine stand in the order steamRootList reads its places, so want follows the
  // same order. An empty string leaves that value unset.
  struct Case {
    const char* name;
    std::string user, wow, machine;
    std::vector<std::string> want;
  } cases[] = {
      {"nothing set", "", "", "", {}},
      {"registry order", steam, other, gone, {steam, other, gone}},
      {"one folder spelled three ways", steam, steam + "/", steam + "/../Steam", {steam}},
      {"the same folder is compared before cleaning", steam + "//", "", steam, {steam}},
      {"cleaned", root + "//Steam/./x/../", "", "", {steam}},
      {"a missing folder is listed however often it is named", gone, "", gone + "/", {gone, gone}},
      {"empty values are skipped", "", "", other, {other}},
#ifdef _WIN32
      {"Windows separators", root + "/Steam/", "", "", {steam}},
#endif
  };
  for (const auto& c : cases) {
    // One guard per case, scoped to the loop body, so a case does not build on the values of the
    // one before.
    RegistryGuard local;
    if (!c.user.empty()) local.setUserSteam(c.user);
    if (!c.wow.empty()) local.setSteamPath(RegistryRoot::LocalMachine, wowSteam, "InstallPath", c.wow);
    if (!c.machine.empty()) local.setSteamPath(RegistryRoot::LocalMachine, machineSteam, "InstallPath", c.machine);
    // The order counts here, unlike in the library test. In the "cleaned" row, x is never created:
    // cleanDir works on the text alone, so "//Steam/./x/../" first becomes "/Steam/" and then
    // loses its trailing separator. In the missing-folder row sameDir can't match gone with gone +
    // "/", so both are added and both clean to the same text.
    EXPECT_EQ(steamRoots(), c.want) << c.name;
  }
}

// "/a//b/./c/.." normalizes to "/a/b/" with a trailing separator, which cleanDir then drops by
// taking the parent path. "/" has no relative part and skips that step. In "a/../.." the first
// ".." cancels a and the second has nothing left to cancel, so ".." remains.
TEST_F(SteamTest, CleanDir) {
  const std::pair<std::string, std::string> cases[] = {
      {"/a/b/", "/a/b"},
      {"/a//b/./c/..", "/a/b"},
      {"/", "/"},
      {"a/../..", ".."},
#ifdef _WIN32
      {"C:/Games//Steam/", R"(C:\Games\Steam)"},
      {R"(C:\)", R"(C:\)"},
#endif
  };
  // The expected text gets native separators too, so the rows written with forward slashes also
  // hold on Windows.
  for (const auto& [in, want] : cases) EXPECT_EQ(cleanDir(in), fsio::fromPath(fsio::toPath(want).make_preferred())) << in;
}

// The libraries after the root, sorted: the file's order is not kept.
std::vector<std::string> others(std::vector<std::string> libraries) {
  // Needs a list that isn't empty; the caller asserts that first.
  libraries.erase(libraries.begin());
  std::sort(libraries.begin(), libraries.end());
  return libraries;
}

// Puts the expected list in the order others() gives. Sorting keeps duplicates, so a want of
// {gone, gone} still demands two entries.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Each row is a whole libraryfolders.vdf for the same root, and want leaves the root out because
// others() removes it. lib and steam exist and can be matched under other spellings; gone never
// exists, so it is kept as often as it is named.
TEST_F(SteamTest, SteamLibraries) {
  const std::string steam = at("Steam"), lib = at("Library"), gone = at("Gone");
  fs::create_directories(fsio::toPath(steam));
  fs::create_directories(fsio::toPath(lib));
  // Links as Steam on Linux has them (~/.steam/steam to its real folder).
  const std::string linkToLib = at("LinkToLibrary"), linkToRoot = at("LinkToSteam");
  std::error_code noLinks;  // Windows makes links only for some users
  fs::create_directory_symlink(fsio::toPath(lib), fsio::toPath(linkToLib), noLinks);
  // Tried only after the first link worked: a success here would clear noLinks and hide the
  // earlier failure.
  if (!noLinks) fs::create_directory_symlink(fsio::toPath(steam), fsio::toPath(linkToRoot), noLinks);
  // Leaves the outer block open, so each row built on it must supply the last closing brace.
  const std::string today = "\"libraryfolders\"\n{\n";
  struct Case {
    const char* name;
    std::string file;  // empty: no file
    std::vector<std::string> want;
  } cases[] = {
      {"no libraryfolders.vdf", "", {}},
      {"the root itself is not repeated, missing libraries are kept",
       today + "\"0\" { \"path\" " + vdfQuoted(steam + "/.") + " }\n\"1\" { \"path\" " + vdfQuoted(lib) +
           " }\n\"2\" { \"path\" " + vdfQuoted(gone) + " } }",
       {lib, gone}},
      {"a library listed twice is returned once",
       today + "\"1\" { \"path\" " + vdfQuoted(lib) + " } \"2\" { \"path\" " + vdfQuoted(lib + "/.") + " } }", {lib}},
      {"a library and a link to it are one library",
       today + "\"1\" { \"path\" " + vdfQuoted(linkToLib) + " } \"2\" { \"path\" " + vdfQuoted(lib) + " } }",
       {linkToLib}},
      {"the root through a link is the root",
       today + "\"0\" { \"path\" " + vdfQuoted(linkToRoot) + " } \"1\" { \"path\" " + vdfQuoted(lib) + " } }", {lib}},
      {"missing libraries can't be compared and are all kept",
       today + "\"1\" { \"path\" " + vdfQuoted(gone) + " } \"2\" { \"path\" " + vdfQuoted(gone) + " } }",
       {gone, gone}},
      {"paths are taken as written", today + "\"1\" { \"path\" " + vdfQuoted(lib + "//") + " } }", {lib + "//"}},
      {"keys in any letter case", "\"LibraryFolders\" { \"1\" { \"Path\" " + vdfQuoted(lib) + " } }", {lib}},
      {"older layout: numbers map straight to paths", std::string(fixtures::libraryFoldersOld),
       {R"(D:\Games\SteamLibrary)", R"(E:\SteamLibrary)"}},
      {"older layout: the root is not repeated, bookkeeping values name nothing",
       oldLibraryFoldersText({steam, lib, gone}), {lib, gone}},
      {"both layouts in one file: each entry by its own shape, one folder once",
       today + "\"1\" { \"path\" " + vdfQuoted(lib) + " } \"2\" " + vdfQuoted(lib + "/.") + " \"3\" " +
           vdfQuoted(gone) + " \"x\" " + vdfQuoted(lib) + " }",
       {lib, gone}},
      {"today's file with a byte-order mark and CRLF lines", asEdited(libraryFoldersText({steam, lib})), {lib}},
      {"the older file with a byte-order mark and CRLF lines", asEdited(oldLibraryFoldersText({lib})), {lib}},
      {"empty, block and missing paths are skipped",
       today + "\"1\" { \"path\" \"\" } \"2\" { \"path\" { \"x\" \"y\" } } \"3\" { \"label\" \"x\" } }", {}},
      {"no libraryfolders block", "\"other\" { \"1\" { \"path\" " + vdfQuoted(lib) + " } }", {}},
      {"today's file as Steam writes it on Windows",
       std::string(fixtures::libraryFolders),
       {R"(C:\Program Files (x86)\Steam)", R"(D:\Games\SteamLibrary)"}},
  };
  const fs::path file = fsio::toPath(steam) / "steamapps" / "libraryfolders.vdf";
  for (const auto& c : cases) {
    // Cases are picked by name: one that uses a link must have "link" in its name, or it runs
    // where links can't be made.
    if (noLinks && std::string_view(c.name).find("link") != std::string_view::npos) continue;
    // Removes the previous case's file, so the row with an empty text really runs without one.
    fs::remove(file);
    if (!c.file.empty()) writeText(file, c.file);
    auto got = steamLibraries(steam);
    // Stops the test on an empty list, because front() and the erase in others() would be
    // undefined on it.
    ASSERT_FALSE(got.empty()) << c.name;
    EXPECT_EQ(got.front(), steam) << c.name;
    // In the row with both layouts, "1" gives lib by its block, "2" is a number mapping to the
    // same folder and is dropped, "3" gives gone, and "x" is no number and names nothing. The row
    // with a library and its link wants linkToLib, the spelling under "1", so it relies on "1"
    // being visited before "2".
    EXPECT_EQ(others(got), sorted(c.want)) << c.name;
  }
  // steamLibraries puts its argument in the list unchanged; only steamRootList cleans roots.
  EXPECT_EQ(steamLibraries(steam + "/").front(), steam + "/") << "the root is kept as given";
}

// A Steam root with a second library: the root's own manifest names a folder
// without Skid.exe, the second library's names the game.
class SteamGameTest : public SteamTest {
 protected:
  void SetUp() override {
    SteamTest::SetUp();
    steam = fsio::toPath(at("Steam"));
    library = fsio::toPath(at("Games/SteamLibrary"));
    // Names the root as well, as Steam does. steamLibraries drops that repeat, so the search
    // visits the root and then the second library.
    writeLibraryFolders(steam, {text(steam), text(library)});
    writeManifest(steam, "Skid");
    fs::create_directories(steam / "steamapps" / "common" / "Skid");  // left behind, no Skid.exe
    // The installdir differs from the root's "Skid", so the expected folder can only come from
    // this library's own manifest.
    writeManifest(library, "Skid LAN");
    game = makeGameDir(library / "steamapps" / "common" / "Skid LAN");
  }
  fs::path steam, library, game;
};

// The root's manifest leads to common/Skid, where holdsGame finds no executable, so SteamGame goes
// on to the second library instead of giving up.
TEST_F(SteamGameTest, SkipsALibraryWithoutTheGame) {
  EXPECT_EQ(SteamGame(text(steam)), text(game));
  EXPECT_EQ(SteamGame(""), "");

  // The root's own library comes first once it holds the game.
  fs::path own = makeGameDir(steam / "steamapps" / "common" / "Skid");
  // The second library still holds the game; the root wins because it is searched first.
  EXPECT_EQ(SteamGame(text(steam)), text(own));
}

// Only the second library's manifest changes. The root's keeps pointing to a folder without the
// executable, so a row that wants no game can't be met by a find there.
TEST_F(SteamGameTest, Manifests) {
  const std::string manifest = text(library / "steamapps" / (std::string("appmanifest_") + build::steamAppID + ".acf"));
  makeGameDir(library / "steamapps" / "common" / "Other");
  // Holds the game so that the two rows leading here test the isLocal check. From
  // steamapps/common, "../../outside" is this very folder, and without the check holdsGame would
  // accept it.
  makeGameDir(library / "outside");
  struct Case {
    const char* name;
    std::string file;  // empty: none
    fs::path want;     // empty: no game
  } cases[] = {
      {"keys in any letter case", R"("APPSTATE" { "InstallDir" "Other" })", library / "steamapps" / "common" / "Other"},
      {"a trailing separator is cleaned away", R"("AppState" { "installdir" "Other/" })",
       library / "steamapps" / "common" / "Other"},
      {"no installdir", R"("AppState" { "name" "Skid" })", {}},
      {"empty installdir", R"("AppState" { "installdir" "" })", {}},
      {"installdir as a block", R"("AppState" { "installdir" { "x" "Other" } })", {}},
      {"no manifest", "", {}},
      {"installdir climbing out of the library", R"("AppState" { "installdir" "../../outside" })", {}},
      {"installdir as an absolute path", "\"AppState\" { \"installdir\" " + vdfQuoted(text(library / "outside")) + " }",
       {}},
  };
  for (const auto& c : cases) {
    // Clears the file of the row before, which the row without a manifest depends on.
    fs::remove(fsio::toPath(manifest));
    if (!c.file.empty()) writeText(fsio::toPath(manifest), c.file);
    EXPECT_EQ(SteamGame(text(steam)), c.want.empty() ? "" : text(c.want)) << c.name;
  }
}

// Ownership goes by folder and not by text, hence the "/." spelling. A root is returned exactly as
// it was passed in, and the order of the list decides between roots that share a library.
TEST_F(SteamGameTest, OwnerOfAFolder) {
  const fs::path second = fsio::toPath(at("Second"));
  makeGameDir(second / "steamapps" / "common" / "Skid");
  writeManifest(second, "Skid");
  const std::string spelled = text(game) + "/.";

  // second has a game as well, but in another folder, so the search must go past it to steam.
  EXPECT_EQ(steamRootOf({text(second), text(steam)}, spelled), text(steam));
  EXPECT_EQ(steamRootOf({text(second)}, spelled), "");
  EXPECT_EQ(steamRootOf({}, spelled), "");
  EXPECT_EQ(steamRootOf({text(second), text(steam)}, text(second / "steamapps" / "common" / "Skid")), text(second));
  // sameDir needs both folders to exist, so a missing folder has no owner.
  EXPECT_EQ(steamRootOf({text(steam)}, text(library / "missing")), "");

  // Two roots sharing the library: the first one owns it.
  writeLibraryFolders(second, {text(second), text(library)});
  // second's manifest stays, but its own folder no longer passes holdsGame, so its search moves on
  // to the shared library.
  fs::remove(second / "steamapps" / "common" / "Skid" / "Skid.exe");
  EXPECT_EQ(steamRootOf({text(second), text(steam)}, text(game)), text(second));
  EXPECT_EQ(steamRootOf({text(steam), text(second)}, text(game)), text(steam));

  // steamInstall asks the registry for the roots.
  EXPECT_EQ(steamInstall(text(game)), "");
  // The trailing separator is cleaned away by steamRootList, so steamInstall answers with the
  // plain spelling.
  reg.setSteamPath(RegistryRoot::LocalMachine, machineSteam, "InstallPath", text(steam) + "/");
  EXPECT_EQ(steamInstall(spelled), text(steam));
}

#ifndef _WIN32
// Homes laid out as each kind of Linux Steam leaves them, read through the
// system's own registry stand-in: no fake registry is in place.
class SteamHomeTest : public AppDataTest {
 protected:
  // A fresh home for the next case.
  fs::path newHome() {
    // The counter gives each case a folder of its own, so no root or link of an earlier case is
    // found.
    home = fsio::toPath(at("home" + std::to_string(++homes)));
    fs::create_directories(home);
    env.set("HOME", text(home));
    return home;
  }
  // A Steam root at home/rel: its steamapps with the game's manifest, and
  // the game in its own library when withGame.
  fs::path addRoot(const std::string& rel, bool withGame = true) {
    // The manifest is written either way. With withGame false it names a folder without the
    // executable, and SteamGame has to look in the other libraries.
    const fs::path root = home / rel;
    writeManifest(root, "Skid");
    if (withGame) makeGameDir(root / "steamapps" / "common" / "Skid");
    return root;
  }
  // Takes the link first and its target second, the reverse of create_directory_symlink. The
  // link's parent folder has to exist before it can be made.
  void link(const std::string& rel, const std::string& targetRel) {
    fs::create_directories((home / rel).parent_path());
    fs::create_directory_symlink(home / targetRel, home / rel);
  }
  // Works for a root and for a library alike, as both have the same layout. "Skid" must stay the
  // installdir these tests write into their manifests.
  static fs::path gameIn(const fs::path& library) { return library / "steamapps" / "common" / "Skid"; }

  fs::path home;
  int homes = 0;
};

using platform::SteamKind;
// All are relative to the home of the current case.
const std::string nativeLink = ".steam/steam", nativeData = ".local/share/Steam",
                  flatpak = ".var/app/com.valvesoftware.Steam/.local/share/Steam",
                  flatpakOld = ".var/app/com.valvesoftware.Steam/data/Steam", snap = "snap/steam/common/.local/share/Steam";

// Several rows lay out their roots in another order than want lists them, to show that the order
// comes from the lookup. Where a link joins two places, one root remains, under the spelling met
// first and with that one's kind.
TEST_F(SteamHomeTest, RootsOfEveryKind) {
  struct Case {
    const char* name;
    std::vector<std::string> roots;                            // laid out, game included
    std::vector<std::string> bare;                             // folders without steamapps
    std::vector<std::pair<std::string, std::string>> links;  // link -> target
    std::vector<std::pair<std::string, SteamKind>> want;
  } cases[] = {
      {"no Steam", {}, {}, {}, {}},
      {"native through ~/.steam/steam", {nativeLink}, {}, {}, {{nativeLink, SteamKind::native}}},
      {"native in its data folder", {nativeData}, {}, {}, {{nativeData, SteamKind::native}}},
      {"Flatpak", {flatpak}, {}, {}, {{flatpak, SteamKind::flatpak}}},
      {"Flatpak of an older install", {flatpakOld}, {}, {}, {{flatpakOld, SteamKind::flatpak}}},
      {"Snap", {snap}, {}, {}, {{snap, SteamKind::snap}}},
      {"package folders without steamapps are no Steam", {}, {flatpak, flatpakOld, snap}, {}, {}},
      {"native and Flatpak: the native one first", {flatpak, nativeData}, {}, {},
       {{nativeData, SteamKind::native}, {flatpak, SteamKind::flatpak}}},
      {"Flatpak and Snap", {snap, flatpak}, {}, {}, {{flatpak, SteamKind::flatpak}, {snap, SteamKind::snap}}},
      {"every kind at once", {snap, flatpakOld, nativeLink}, {}, {},
       {{nativeLink, SteamKind::native}, {flatpakOld, SteamKind::flatpak}, {snap, SteamKind::snap}}},
      {"the native link and its data folder are one root", {nativeData}, {}, {{nativeLink, nativeData}},
       {{nativeLink, SteamKind::native}}},
      {"the Flatpak's two folders as one (a link)", {flatpak}, {}, {{flatpakOld, flatpak}},
       {{flatpak, SteamKind::flatpak}}},
      {"a package folder linked to the native one stays native", {nativeData}, {}, {{flatpak, nativeData}},
       {{nativeData, SteamKind::native}}},
  };
  for (const auto& c : cases) {
    newHome();
    for (const auto& rel : c.roots) addRoot(rel);
    // Creates the package folder with something in it but no steamapps.
    for (const auto& rel : c.bare) fs::create_directories(home / rel / "common");
    for (const auto& [rel, target] : c.links) link(rel, target);
    std::vector<SteamRoot> want;
    for (const auto& [rel, kind] : c.want) want.push_back({text(home / rel), kind});
    // Compares folder and kind. A root reached through a link keeps the link's path, since
    // cleanDir does not resolve links.
    EXPECT_EQ(steamRootList(), want) << c.name;
    for (const SteamRoot& root : want) {
      // Goes the way back: from the game in each expected root to that root and its kind.
      EXPECT_EQ(steamOwner(text(gameIn(fsio::toPath(root.dir)))), root) << c.name << ": " << root.dir;
      EXPECT_EQ(steamInstall(text(gameIn(fsio::toPath(root.dir)))), root.dir) << c.name;
    }
  }
}

// A root without the game in its own library, whose libraryfolders (of
// either layout, as Steam or an editor saved it) leads to the library that
// holds it.
TEST_F(SteamHomeTest, LibraryFilesOfEveryRootKind) {
  auto today = [](const std::string& root, const std::string& lib) { return libraryFoldersText({root, lib}); };
  auto older = [](const std::string&, const std::string& lib) { return oldLibraryFoldersText({lib}); };
  // Wraps either layout so its text looks saved by an editor. The layout is captured by copy
  // because the returned function outlives this call.
  auto edited = [](auto layout) {
    return [layout](const std::string& root, const std::string& lib) { return asEdited(layout(root, lib)); };
  };
  struct Case {
    const char* name;
    std::string rel;
    SteamKind kind;
    std::function<std::string(const std::string&, const std::string&)> file;
  } cases[] = {
      {"native, today's file", nativeData, SteamKind::native, today},
      {"native, the older file", nativeLink, SteamKind::native, older},
      {"Flatpak, today's file", flatpak, SteamKind::flatpak, today},
      {"Flatpak, the older file", flatpakOld, SteamKind::flatpak, older},
      {"Flatpak, today's file edited (BOM, CRLF)", flatpak, SteamKind::flatpak, edited(today)},
      {"Snap, the older file edited (BOM, CRLF)", snap, SteamKind::snap, edited(older)},
      {"Snap, today's file", snap, SteamKind::snap, today},
  };
  for (const auto& c : cases) {
    newHome();
    // The root itself has no game, so finding one proves that its libraryfolders file was read.
    const fs::path root = addRoot(c.rel, false);
    const fs::path library = home / "Games" / "SteamLibrary";
    writeManifest(library, "Skid");
    const fs::path game = makeGameDir(gameIn(library));
    writeText(root / "steamapps" / "libraryfolders.vdf", c.file(text(root), text(library)));
    EXPECT_EQ(gameDirs(), std::vector<std::string>{text(game)}) << c.name;
    EXPECT_EQ(steamOwner(text(game)), (SteamRoot{text(root), c.kind})) << c.name;
  }

  // An app manifest an editor saved is read too.
  newHome();
  const fs::path root = addRoot(flatpak);
  const fs::path manifest = root / "steamapps" / (std::string("appmanifest_") + build::steamAppID + ".acf");
  // If the edited manifest could not be read there would be no installdir, and the list would come
  // back empty.
  writeText(manifest, asEdited(slurp(manifest)));
  EXPECT_EQ(gameDirs(), std::vector<std::string>{text(gameIn(root))});
}

TEST_F(SteamHomeTest, ALibraryOfTwoRootsIsListedOnceAndTheFirstRootOwnsIt) {
  newHome();
  const fs::path native = addRoot(nativeData, false), packaged = addRoot(flatpak, false);
  const fs::path library = home / "Games" / "SteamLibrary";
  writeManifest(library, "Skid");
  const fs::path game = makeGameDir(gameIn(library));
  writeLibraryFolders(native, {text(native), text(library)});
  // The packaged root names the shared library in the older layout and with a trailing separator,
  // yet gameDirs must list the game once.
  writeText(packaged / "steamapps" / "libraryfolders.vdf", oldLibraryFoldersText({text(library) + "/"}));
  EXPECT_EQ(gameDirs(), std::vector<std::string>{text(game)});
  EXPECT_EQ(steamOwner(text(game)), (SteamRoot{text(native), SteamKind::native}));

  // Without its library list the native root has only its own steamapps, where no game lies, so
  // ownership passes to the Flatpak root.
  fs::remove(native / "steamapps" / "libraryfolders.vdf");
  EXPECT_EQ(steamOwner(text(game)), (SteamRoot{text(packaged), SteamKind::flatpak}));
}
#endif

// Both slashes separate on every platform, and ".." is fine as long as the path never climbs above
// its start: "a/../b" stays inside, "a/../../b" does not. Device names are refused in any letter
// case, in any part of the path, and with an extension or a trailing space, but only as a whole
// name, so "COM10" and "nullish" pass.
TEST(IsLocalName, Table) {
  const std::pair<const char*, bool> cases[] = {
      {"Skid", true},
      {"Skid LAN CE", true},
      {"a/b", true},
      {"a\\b", true},
      {"a/../b", true},
      {"./Skid", true},
      {"", false},
      {"..", false},
      {"../Skid", false},
      {"a/../../b", false},
      {"a\\..\\..\\b", false},
      {"/abs", false},
      {"\\abs", false},
      {"C:\\Games", false},
      {"C:Games", false},
      {"Skid:stream", false},
      {"NUL", false},
      {"con", false},
      {"nul.txt", false},
      {"a/COM1", false},
      {"LPT9.log", false},
      {"AUX ", false},
      {"CONOUT$", false},
      {"COM10", true},
      {"Console", true},
      {"nullish", true},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(isLocal(name), want) << name;
}

}  // namespace
}  // namespace skid::local
