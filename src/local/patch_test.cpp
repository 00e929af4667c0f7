// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/patch.h"
#include "local/patch_internal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/error_test_support.h"
#include "base/files_test_support.h"
#include "base/localpath.h"
#include "local/local_test_support.h"
#include "reference_game.h"
#include "zip_maker.h"

namespace skid::local {
namespace {

namespace fs = std::filesystem;
using testing::ZipItem;

using localtest::slurp;
using localtest::writeText;

// Every file under dir as "relative/path=content", sorted.
std::vector<std::string> tree(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(e.path(), dir).generic_string();
    out.push_back(e.is_directory() ? rel + "/" : rel + "=" + slurp(e.path()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

#ifdef _WIN32
constexpr bool onWindows = true;
#else
constexpr bool onWindows = false;
#endif

TEST(LocalPath, CleaningAndTheLocalRule) {
  struct Case {
    std::string name, clean;
    bool local;
  } cases[] = {
      {"patches/a.txt", "patches/a.txt", true},
      {"patches\\sub\\a.txt", "patches/sub/a.txt", true},
      {"./patches//a.txt/", "patches/a.txt", true},
      {"patches/x/../a.txt", "patches/a.txt", true},
      {"patches/../../a.txt", "../a.txt", false},
      {"..\\evil.dll", "../evil.dll", false},
      {"/etc/passwd", "/etc/passwd", false},
      {"\\windows\\x", "/windows/x", false},
      {"C:/Windows/x.dll", "C:/Windows/x.dll", false},
      {"patches/a:b", "patches/a:b", false},
      {"patches/NUL", "patches/NUL", false},
      {"patches/nul.txt", "patches/nul.txt", false},
      {"patches/COM1", "patches/COM1", false},
      {"LPT9.log", "LPT9.log", false},
      {"CON /x", "CON /x", false},
      {"patches/CONSOLE.txt", "patches/CONSOLE.txt", true},
      {"patches/COM10", "patches/COM10", true},
      {"", ".", true},
      {"patches/a\x01" "b.txt", "patches/a\x01" "b.txt", false},
      {std::string("patches/a\0b.txt", 15), std::string("patches/a\0b.txt", 15), false},
      {"patches/tab\there", "patches/tab\there", false},
      {"patches/line\nbreak", "patches/line\nbreak", false},
      {"patches/\x7f", "patches/\x7f", true},
      {"patches/zo\xc3\xab.txt", "patches/zo\xc3\xab.txt", true},
      // Windows drops a trailing dot or space, so the name would open another file.
      {"patches/a.txt.", "patches/a.txt.", !onWindows},
      {"patches/a.txt ", "patches/a.txt ", !onWindows},
      {"patches. /a.txt", "patches. /a.txt", !onWindows},
      {"patches/.hidden", "patches/.hidden", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cleanZipPath(c.name), c.clean) << c.name;
    EXPECT_EQ(isLocal(cleanZipPath(c.name)), c.local) << c.name;
  }
  EXPECT_FALSE(isLocal(""));
  EXPECT_FALSE(isLocal("a\\..\\..\\b")) << "backslashes separate too";
}

class PatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::zipToolAvailable()) GTEST_SKIP() << "python3 is needed to make the test zips";
    game = tmp.path() / "game";
    fs::create_directories(game);
    std::ofstream(game / "Skid.exe") << "exe";
  }
  std::string zip(const std::vector<ZipItem>& items, bool zip64 = false) {
    fs::path p = tmp.path() / ("patch" + std::to_string(++zips) + ".zip");
    EXPECT_FALSE(testing::makeZip(p, items, zip64));
    return p.string();
  }
  Error install(const std::string& zipPath, const std::string& version = "1.0.0") {
    return InstallPatch(Context(), zipPath, game.string(), version);
  }
  TempDir tmp = testfiles::freshTempDir("skid-patch-*");
  fs::path game;
  int zips = 0;
};

TEST_F(PatchTest, RefusesBadZipsBeforeWritingAnything) {
  struct Case {
    std::vector<ZipItem> items;
    std::string error;
  } cases[] = {
      {{{"dinput8.dll", "d"}, {"patches/../../evil.dll", "x"}}, R"(the Windows Patch download has a bad path "patches/../../evil.dll")"},
      {{{"dinput8.dll", "d"}, {"/abs.dll", "x"}}, R"(the Windows Patch download has a bad path "/abs.dll")"},
      {{{"dinput8.dll", "d"}, {"C:\\Windows\\x.dll", "x"}}, R"(the Windows Patch download has a bad path "C:\\Windows\\x.dll")"},
      {{{"dinput8.dll", "d"}, {"patches\\NUL", "x"}}, R"(the Windows Patch download has a bad path "patches\\NUL")"},
      {{{"dinput8.dll", "d"}, {"Skid-Windows-Patch.TXT", "1.0\n"}}, R"(the Windows Patch download has a bad path "Skid-Windows-Patch.TXT")"},
      {{{"patches/a.txt", "a"}, {"patches/dinput8.dll", "d"}}, "the download isn't a Windows Patch: it has no dinput8.dll"},
  };
  for (const auto& c : cases) {
    auto before = tree(game);
    Error e = install(zip(c.items));
    ASSERT_TRUE(e);
    EXPECT_THAT(e, ErrorIs(c.error));
    EXPECT_EQ(tree(game), before);
  }
  Error e = install((tmp.path() / "missing.zip").string());
  EXPECT_THAT(e, ErrorIs(::testing::StartsWith("couldn't open the Windows Patch download: ")));
  std::ofstream(tmp.path() / "page.zip") << "<html>404</html>";
  e = install((tmp.path() / "page.zip").string());
  EXPECT_THAT(e, ErrorIs(::testing::StartsWith("couldn't open the Windows Patch download: zip: not a valid zip file")));
  fs::remove(game / "Skid.exe");
  EXPECT_EQ(install(zip({{"dinput8.dll", "d"}})).text(), "the game folder needs Skid.exe in it");
}

TEST_F(PatchTest, InstallsRecordsListsAndRemoves) {
  if (!testing::zipToolAvailable(true)) GTEST_SKIP() << "python3 is needed to make Zip64 test zips";
  std::string z = zip({{"dinput8.dll", "proxy"},
                       {"patches\\mods\\one.txt", "1"},
                       {"Patches/Two.txt", "2"},
                       {"patches/", ""},
                       {"skid-install.exe", "installer"},
                       {"README.txt", "ignored"}},
                      true);
  ASSERT_FALSE(install(z, "2.1.0"));
  EXPECT_EQ(tree(game), (std::vector<std::string>{"Patches/", "Patches/Two.txt=2", "Skid.exe=exe", "dinput8.dll=proxy",
                                                  "patches/", "patches/mods/", "patches/mods/one.txt=1",
                                                  "skid-windows-patch.txt=2.1.0\nPatches/Two.txt\ndinput8.dll\npatches/mods/one.txt\n"}));
  EXPECT_EQ(PatchVersion(game.string()), "2.1.0");
  EXPECT_EQ(PatchItems(game.string()), (std::vector<std::string>{"Patches", "dinput8.dll", "patches", "skid-windows-patch.txt"}));

  ASSERT_FALSE(UninstallPatch(game.string()));
  EXPECT_EQ(tree(game), (std::vector<std::string>{"Skid.exe=exe"})) << "empty folders go too";
  EXPECT_EQ(PatchVersion(game.string()), "");
  EXPECT_EQ(UpdatePatch(Context(), z, game.string(), "2.2.0").text(),
            "the Windows Patch isn't installed in this folder; set up Skid first");
}

// Another user who can write to the game folder plants the name a record
// save once used, and a leftover's, as links to one of the player's files:
// the install writes through neither.
TEST_F(PatchTest, PlantedLinksBesideTheRecordAreNeverWrittenThrough) {
  const fs::path players = tmp.path() / "players-file";
  std::ofstream(players) << "the player's own";
  std::error_code noLinks;  // Windows makes links only for some users, Wine none
  fs::create_symlink(players, game / "skid-windows-patch.txt.tmp", noLinks);
  if (noLinks) GTEST_SKIP() << "this system makes no links: " << noLinks.message();
  fs::create_symlink(players, game / "skid-windows-patch.txt.00000000deadbeef.tmp");
  ASSERT_FALSE(install(zip({{"dinput8.dll", "d"}}), "3.0.0"));
  EXPECT_EQ(slurp(players), "the player's own");
  EXPECT_EQ(slurp(game / "skid-windows-patch.txt"), "3.0.0\ndinput8.dll\n");
  EXPECT_FALSE(fs::is_symlink(game / "skid-windows-patch.txt"));
  EXPECT_TRUE(testfiles::temporariesOf(game / "skid-windows-patch.txt").empty());
}

// Whoever calls it, the install never takes the folder back to an older
// release; an installed version that isn't one is replaced only by itself.
TEST_F(PatchTest, NeverInstallsAnOlderRelease) {
  ASSERT_FALSE(install(zip({{"dinput8.dll", "1.3"}}), "1.3.0"));
  struct Case {
    std::string installed, offered;
    bool ok;
  } cases[] = {
      {"1.3.0", "1.2.5", false}, {"1.3.0", "1.3.0-rc1", false}, {"1.3.0", "1.3.0", true},
      {"1.3.0", "1.3.1", true},  {"unknown", "1.3.1", false},   {"unknown", "unknown", true},
  };
  for (const auto& c : cases) {
    writeText(game / "skid-windows-patch.txt", c.installed + "\ndinput8.dll\n");
    auto before = tree(game);
    Error e = install(zip({{"dinput8.dll", "other"}}), c.offered);
    EXPECT_EQ(!e, c.ok) << c.offered << " over " << c.installed;
    if (!c.ok) {
      EXPECT_THAT(e, ErrorIs("the latest Windows Patch release " + c.offered + " is older than the installed " + c.installed));
      EXPECT_EQ(tree(game), before) << "nothing written";
    }
  }
}

// The staging folder lies in the game folder, which another user may write
// to: a link planted in its place, or inside it, is removed as a link and
// what it points at is left alone.
TEST_F(PatchTest, PlantedLinksInTheStagingFolderAreNeverFollowed) {
  const fs::path players = tmp.path() / "players-folder";
  fs::create_directories(players);
  std::ofstream(players / "keep.txt") << "the player's own";
  std::error_code noLinks;
  fs::create_directory_symlink(players, game / ".skid-patch-new", noLinks);
  if (noLinks) GTEST_SKIP() << "this system makes no links: " << noLinks.message();
  ASSERT_FALSE(install(zip({{"dinput8.dll", "d"}}), "1.0.0"));
  EXPECT_EQ(slurp(players / "keep.txt"), "the player's own");
  EXPECT_FALSE(fs::exists(fs::symlink_status(game / ".skid-patch-new")));

  // A link inside a staging folder left behind by a stopped install.
  fs::create_directories(game / ".skid-patch-new" / "patches");
  fs::create_directory_symlink(players, game / ".skid-patch-new" / "patches" / "link");
  ASSERT_FALSE(UninstallPatch(game.string()));
  EXPECT_EQ(slurp(players / "keep.txt"), "the player's own");
  EXPECT_FALSE(fs::exists(fs::symlink_status(game / ".skid-patch-new")));
}

TEST_F(PatchTest, UpdateRemovesWhatTheNewZipNoLongerCarries) {
  ASSERT_FALSE(install(zip({{"dinput8.dll", "old"}, {"patches/keep.txt", "k1"}, {"patches/gone/deep/old.txt", "o"}}), "1.0.0"));
  std::ofstream(game / "patches" / "user.cfg") << "mine";
  ASSERT_FALSE(UpdatePatch(Context(), zip({{"dinput8.dll", "new"}, {"PATCHES/KEEP.TXT", "k2"}}), game.string(), "1.1.0"));
  // The kept name matches the old one in any letter case, so the old file is
  // not removed: on Windows it is the file the update just wrote.
  std::vector<std::string> want = {"Skid.exe=exe", "dinput8.dll=new", "patches/", "patches/keep.txt=k1",
                                   "patches/user.cfg=mine", "skid-windows-patch.txt=1.1.0\nPATCHES/KEEP.TXT\ndinput8.dll\n"};
#ifndef _WIN32
  want.insert(want.begin(), {"PATCHES/", "PATCHES/KEEP.TXT=k2"});
#else
  want[3] = "patches/keep.txt=k2";
#endif
  EXPECT_EQ(tree(game), want);
}

TEST_F(PatchTest, FailuresLeaveTheGameFolderAsDocumented) {
  ASSERT_FALSE(install(zip({{"dinput8.dll", "old"}, {"patches/a.txt", "a1"}}), "1.0.0"));
  const std::string oldRecord = slurp(game / "skid-windows-patch.txt");

  // A destination that can't be replaced: files moved before it stay, the record stays old.
  fs::create_directories(game / "patches" / "b.txt" / "in-the-way");
  Error e = install(zip({{"patches/a.txt", "a2"}, {"patches/b.txt", "b2"}, {"dinput8.dll", "new"}}), "2.0.0");
  ASSERT_TRUE(e);
  EXPECT_EQ(slurp(game / "patches" / "a.txt"), "a2");
  EXPECT_EQ(slurp(game / "dinput8.dll"), "old");
  EXPECT_EQ(slurp(game / "skid-windows-patch.txt"), oldRecord);
  EXPECT_FALSE(fs::exists(game / ".skid-patch-new"));
  fs::remove_all(game / "patches" / "b.txt");

  // dinput8.dll held by the running game.
  fs::remove(game / "dinput8.dll");
  fs::create_directories(game / "dinput8.dll" / "held");
  EXPECT_EQ(install(zip({{"dinput8.dll", "new"}})).text(), "couldn't replace dinput8.dll; quit Skid first");
  fs::remove_all(game / "dinput8.dll");
  std::ofstream(game / "dinput8.dll") << "old";

  // Cancelled, or a damaged entry: nothing of the game folder changes.
  auto before = tree(game);
  auto [ctx, cancel] = WithCancel(Context());
  cancel();
  EXPECT_TRUE(isCanceled(InstallPatch(ctx, zip({{"dinput8.dll", "x"}}), game.string(), "3.0.0")));
  std::string damaged = zip({{"dinput8.dll", "x"}, {"patches/big.txt", std::string(5000, 'z'), true}});
  std::string bytes = slurp(damaged);
  bytes[bytes.find("zzzz") + 100] = 'y';
  std::ofstream(damaged, std::ios::binary | std::ios::trunc) << bytes;
  EXPECT_EQ(install(damaged).text(), "couldn't unpack patches/big.txt: zip: checksum error");
  EXPECT_EQ(tree(game), before);
}

TEST_F(PatchTest, NoticesOfOursGoTheirsStay) {
  auto license = testing::noticeVersions("LICENSE").at(0);
  auto notices = testing::noticeVersions("THIRD_PARTY_NOTICES.md").at(2);
  std::string crlf;
  for (char c : notices) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::ofstream(game / "LICENSE", std::ios::binary) << license;
  std::ofstream(game / "THIRD_PARTY_NOTICES.md", std::ios::binary) << crlf;
  EXPECT_TRUE(ourNotice(game.string(), "LICENSE"));
  EXPECT_TRUE(ourNotice(game.string(), "THIRD_PARTY_NOTICES.md")) << "\\r\\n line ends count as ours";

  ASSERT_FALSE(UninstallPatch(game.string())) << "no record: only our notices go";
  EXPECT_EQ(tree(game), (std::vector<std::string>{"Skid.exe=exe"}));

  std::ofstream(game / "LICENSE", std::ios::binary) << license << "changed by the player\n";
  ASSERT_FALSE(install(zip({{"dinput8.dll", "d"}, {"patches/LICENSE", "x"}})));
  EXPECT_TRUE(fs::exists(game / "LICENSE"));
  // A record that names a notice: listed only while the notice is ours.
  std::ofstream(game / "skid-windows-patch.txt", std::ios::binary) << "1.0\r\nLICENSE\r\ndinput8.dll\r\n";
  EXPECT_EQ(readPatchRecord(game.string()), (std::pair<std::string, std::vector<std::string>>{"1.0", {"LICENSE", "dinput8.dll"}}));
  EXPECT_EQ(PatchItems(game.string()), (std::vector<std::string>{"dinput8.dll", "skid-windows-patch.txt"}));
}

TEST_F(PatchTest, VersionNeedsBothTheDllAndTheRecord) {
  EXPECT_EQ(PatchVersion(game.string()), "");
  std::ofstream(game / "skid-windows-patch.txt") << "1.4.0\ndinput8.dll\n";
  EXPECT_EQ(PatchVersion(game.string()), "") << "record without dinput8.dll";
  std::ofstream(game / "dinput8.dll") << "d";
  EXPECT_EQ(PatchVersion(game.string()), "1.4.0");
  fs::remove(game / "skid-windows-patch.txt");
  EXPECT_EQ(PatchVersion(game.string()), "") << "dinput8.dll without a record";
}

TEST_F(PatchTest, RecordedNamesOutsideTheGameFolderAreNeverRemoved) {
  std::ofstream(tmp.path() / "outside.txt") << "precious";
  std::ofstream(game / "skid-windows-patch.txt") << "1.0\n../outside.txt\n/etc/hostname\ndinput8.dll\n";
  std::ofstream(game / "dinput8.dll") << "d";
  ASSERT_FALSE(UninstallPatch(game.string()));
  EXPECT_TRUE(fs::exists(tmp.path() / "outside.txt"));
  EXPECT_FALSE(fs::exists(game / "dinput8.dll"));
  EXPECT_TRUE(fs::exists(game));
}

// A record holds only names the patch zip's rule would have taken. A line
// that got in some other way (a version with a line break in it) names a
// file of the player's, which is neither listed nor removed.
TEST_F(PatchTest, RecordNamesThePatchCouldNeverHaveInstalledAreIgnored) {
  struct Case {
    std::string name;
    bool ours;
  } cases[] = {
      {"dinput8.dll", true},
      {"patches/a.txt", true},
      {"Patches/Sub/b.txt", true},
      {"save.dat", false},
      {"Skid.exe", false},
      {"patches/../save2.dat", false},
      {"patches\\c.txt", false},
      {"./patches/d.txt", false},
  };
  std::string record = "1.0\n";
  for (const auto& c : cases) {
    record += c.name + "\n";
    fs::path file = game / fsio::toPath(cleanZipPath(c.name));
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }
  std::ofstream(game / "skid-windows-patch.txt") << record;
  EXPECT_EQ(PatchItems(game.string()), (std::vector<std::string>{"dinput8.dll", "patches", "Patches",
                                                                  "skid-windows-patch.txt"}));
  ASSERT_FALSE(UninstallPatch(game.string()));
  for (const auto& c : cases)
    EXPECT_EQ(fs::exists(game / fsio::toPath(cleanZipPath(c.name))), !c.ours) << c.name;
}

}  // namespace
}  // namespace skid::local
