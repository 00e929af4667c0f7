#include "base/localpath.h"
#include "local/steam.h"
#include "local/steam_internal.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "local/local_test_support.h"
#include "local/steam_test_support.h"

namespace skid::local {
namespace {

using namespace localtest;
using namespace steamtest;
using platform::RegistryRoot;

class SteamTest : public AppDataTest {
 protected:
  RegistryGuard reg;
};

constexpr const char* wowSteam = R"(SOFTWARE\WOW6432Node\Valve\Steam)";
constexpr const char* machineSteam = R"(SOFTWARE\Valve\Steam)";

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
    RegistryGuard local;
    if (!c.user.empty()) local.setUserSteam(c.user);
    if (!c.wow.empty()) local.setSteamPath(RegistryRoot::LocalMachine, wowSteam, "InstallPath", c.wow);
    if (!c.machine.empty()) local.setSteamPath(RegistryRoot::LocalMachine, machineSteam, "InstallPath", c.machine);
    EXPECT_EQ(steamRoots(), c.want) << c.name;
  }
}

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
  for (const auto& [in, want] : cases) EXPECT_EQ(cleanDir(in), fsio::fromPath(fsio::toPath(want).make_preferred())) << in;
}

// The libraries after the root, sorted: the file's order is not kept.
std::vector<std::string> others(std::vector<std::string> libraries) {
  libraries.erase(libraries.begin());
  std::sort(libraries.begin(), libraries.end());
  return libraries;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(SteamTest, SteamLibraries) {
  const std::string steam = at("Steam"), lib = at("Library"), gone = at("Gone");
  fs::create_directories(fsio::toPath(steam));
  fs::create_directories(fsio::toPath(lib));
  // Links as Steam on Linux has them (~/.steam/steam to its real folder).
  const std::string linkToLib = at("LinkToLibrary"), linkToRoot = at("LinkToSteam");
  std::error_code noLinks;  // Windows makes links only for some users
  fs::create_directory_symlink(fsio::toPath(lib), fsio::toPath(linkToLib), noLinks);
  if (!noLinks) fs::create_directory_symlink(fsio::toPath(steam), fsio::toPath(linkToRoot), noLinks);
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
      {"older layout: numbers map straight to paths", std::string(fixtures::libraryFoldersOld), {}},
      {"empty, block and missing paths are skipped",
       today + "\"1\" { \"path\" \"\" } \"2\" { \"path\" { \"x\" \"y\" } } \"3\" { \"label\" \"x\" } }", {}},
      {"no libraryfolders block", "\"other\" { \"1\" { \"path\" " + vdfQuoted(lib) + " } }", {}},
      {"today's file as Steam writes it on Windows",
       std::string(fixtures::libraryFolders),
       {R"(C:\Program Files (x86)\Steam)", R"(D:\Games\SteamLibrary)"}},
  };
  const fs::path file = fsio::toPath(steam) / "steamapps" / "libraryfolders.vdf";
  for (const auto& c : cases) {
    if (noLinks && std::string_view(c.name).find("link") != std::string_view::npos) continue;
    fs::remove(file);
    if (!c.file.empty()) writeText(file, c.file);
    auto got = steamLibraries(steam);
    ASSERT_FALSE(got.empty()) << c.name;
    EXPECT_EQ(got.front(), steam) << c.name;
    EXPECT_EQ(others(got), sorted(c.want)) << c.name;
  }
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
    writeLibraryFolders(steam, {text(steam), text(library)});
    writeManifest(steam, "Skid");
    fs::create_directories(steam / "steamapps" / "common" / "Skid");  // left behind, no Skid.exe
    writeManifest(library, "Skid LAN");
    game = makeGameDir(library / "steamapps" / "common" / "Skid LAN");
  }
  fs::path steam, library, game;
};

TEST_F(SteamGameTest, SkipsALibraryWithoutTheGame) {
  EXPECT_EQ(SteamGame(text(steam)), text(game));
  EXPECT_EQ(SteamGame(""), "");

  // The root's own library comes first once it holds the game.
  fs::path own = makeGameDir(steam / "steamapps" / "common" / "Skid");
  EXPECT_EQ(SteamGame(text(steam)), text(own));
}

TEST_F(SteamGameTest, Manifests) {
  const std::string manifest = text(library / "steamapps" / (std::string("appmanifest_") + build::steamAppID + ".acf"));
  makeGameDir(library / "steamapps" / "common" / "Other");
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
    fs::remove(fsio::toPath(manifest));
    if (!c.file.empty()) writeText(fsio::toPath(manifest), c.file);
    EXPECT_EQ(SteamGame(text(steam)), c.want.empty() ? "" : text(c.want)) << c.name;
  }
}

TEST_F(SteamGameTest, OwnerOfAFolder) {
  const fs::path second = fsio::toPath(at("Second"));
  makeGameDir(second / "steamapps" / "common" / "Skid");
  writeManifest(second, "Skid");
  const std::string spelled = text(game) + "/.";

  EXPECT_EQ(steamRootOf({text(second), text(steam)}, spelled), text(steam));
  EXPECT_EQ(steamRootOf({text(second)}, spelled), "");
  EXPECT_EQ(steamRootOf({}, spelled), "");
  EXPECT_EQ(steamRootOf({text(second), text(steam)}, text(second / "steamapps" / "common" / "Skid")), text(second));
  EXPECT_EQ(steamRootOf({text(steam)}, text(library / "missing")), "");

  // Two roots sharing the library: the first one owns it.
  writeLibraryFolders(second, {text(second), text(library)});
  fs::remove(second / "steamapps" / "common" / "Skid" / "Skid.exe");
  EXPECT_EQ(steamRootOf({text(second), text(steam)}, text(game)), text(second));
  EXPECT_EQ(steamRootOf({text(steam), text(second)}, text(game)), text(steam));

  // steamInstall asks the registry for the roots.
  EXPECT_EQ(steamInstall(text(game)), "");
  reg.setSteamPath(RegistryRoot::LocalMachine, machineSteam, "InstallPath", text(steam) + "/");
  EXPECT_EQ(steamInstall(spelled), text(steam));
}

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
