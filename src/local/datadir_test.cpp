// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/datadir.h"
#include "local/datadir_internal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "local/cache.h"
#include "local/cache_internal.h"
#include "local/local_test_support.h"
#include "local/settings.h"
#include "local/settings_internal.h"

namespace skid::local {
namespace {

namespace fs = std::filesystem;
using localtest::AppDataTest;
using localtest::ScopedEnv;

using localtest::slurp;
using localtest::writeText;

using DataDir = AppDataTest;

TEST_F(DataDir, PathsFollowAppData) {
  EXPECT_EQ(appData(), root);
  EXPECT_EQ(fs::path(dataDir()), fs::path(root) / "Skid LAN CE");
  EXPECT_EQ(fs::path(cachePath()), fs::path(root) / "Skid LAN CE" / "launcher.json");
  EXPECT_EQ(fs::path(settingsPath()), fs::path(root) / "Skid LAN CE" / "settings.ini");
  auto map = renamed();
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(fs::path(map.begin()->first), fs::path(root) / "Skid Native");
  EXPECT_EQ(map.begin()->second, dataDir());
}

#ifndef _WIN32
TEST_F(DataDir, EmptyAppDataFallsBackToTheConfigFolder) {
  env.set("APPDATA", "");
  env.set("XDG_CONFIG_HOME", root + "/config");
  EXPECT_EQ(appData(), root + "/config");
  EXPECT_EQ(dataDir(), root + "/config/Skid LAN CE");
}

TEST_F(DataDir, NoFolderAtAllGivesARelativeDataFolder) {
  env.set("APPDATA", std::nullopt);
  env.set("XDG_CONFIG_HOME", std::nullopt);
  env.set("HOME", std::nullopt);
  EXPECT_EQ(appData(), "");
  EXPECT_EQ(dataDir(), "Skid LAN CE");
  EXPECT_EQ(cachePath(), "Skid LAN CE/launcher.json");
  EXPECT_EQ(renamed(), (std::map<std::string, std::string>{{"Skid Native", "Skid LAN CE"}}));
}
#endif

using Migration = AppDataTest;

TEST_F(Migration, OnlyTheOldFolderExists_ItMovesWithItsContent) {
  fs::path old = fs::path(root) / "Skid Native";
  writeText(old / "launcher.json", R"({"nickname":"Ace","game_account_id":7})");
  writeText(old / "settings.ini", "Relay=on\r\n");
  MigrateOldNames();
  EXPECT_FALSE(fs::exists(old));
  EXPECT_EQ(slurp(fs::path(dataDir()) / "launcher.json"), R"({"nickname":"Ace","game_account_id":7})");
  EXPECT_EQ(slurp(fs::path(dataDir()) / "settings.ini"), "Relay=on\r\n");
  EXPECT_EQ(LoadCache().LastNickname, "Ace");
}

TEST_F(Migration, BothExist_NothingMoves) {
  fs::path old = fs::path(root) / "Skid Native";
  writeText(old / "launcher.json", "old");
  writeText(fs::path(dataDir()) / "launcher.json", "new");
  MigrateOldNames();
  EXPECT_EQ(slurp(old / "launcher.json"), "old");
  EXPECT_EQ(slurp(fs::path(dataDir()) / "launcher.json"), "new");
  EXPECT_FALSE(fs::exists(fs::path(dataDir()) / "Skid Native"));
}

TEST_F(Migration, NeitherExists_NothingIsCreated) {
  MigrateOldNames();
  EXPECT_TRUE(fs::is_empty(root));
}

TEST_F(Migration, NewPathAsAFileAlsoKeepsTheOldFolder) {
  fs::path old = fs::path(root) / "Skid Native";
  writeText(old / "launcher.json", "old");
  writeText(dataDir(), "a file where the folder would be");
  MigrateOldNames();
  EXPECT_EQ(slurp(old / "launcher.json"), "old");
  EXPECT_EQ(slurp(dataDir()), "a file where the folder would be");
}

using SameDir = AppDataTest;

TEST_F(SameDir, Spellings) {
  fs::path d = fs::path(root) / "Games" / "Skid";
  fs::create_directories(d / "sub");
  fs::create_directories(fs::path(root) / "Other");
  writeText(d / "Skid.exe", "MZ");
  std::error_code ec;
  fs::create_directory_symlink(d, fs::path(root) / "link", ec);
  bool haveLink = !ec;

  std::string D = fsio::fromPath(d);
  std::string sep(1, static_cast<char>(fs::path::preferred_separator));
  struct Row {
    const char* what;
    std::string a, b;
    bool want;
  } rows[] = {
      {"itself", D, D, true},
      {"trailing separator", D, D + sep, true},
      {"trailing forward slash", D, D + "/", true},
      {"dot", D, D + sep + ".", true},
      {"dot dot", D, D + sep + "sub" + sep + "..", true},
      {"climbing and coming back", D, at("Other/../Games/./Skid"), true},
      {"a file in it is not it", D, D + sep + "Skid.exe", false},
      {"another folder", D, at("Other"), false},
      {"parent", D, at("Games"), false},
      {"missing path with itself", at("missing"), at("missing"), false},
      {"missing and existing", at("missing"), D, false},
      {"existing and missing", D, at("missing"), false},
      {"empty paths", "", "", false},
#ifdef _WIN32
      // Only where the file system ignores letter case and "\" separates.
      {"letter case", D, fsio::fromPath(fs::path(root)) + "\\GAMES\\skid", true},
      {"forward and back slashes", at("Games/Skid"), root + "\\Games\\Skid\\", true},
#endif
  };
  for (const auto& r : rows) EXPECT_EQ(sameDir(r.a, r.b), r.want) << r.what << ": " << r.a << " | " << r.b;

  if (haveLink) {
    EXPECT_TRUE(sameDir(at("link"), D));
    EXPECT_TRUE(sameDir(at("link") + sep + "sub" + sep + "..", D));
  }
  // A link that leads nowhere can't be examined.
  fs::create_symlink(fs::path(root) / "nowhere", fs::path(root) / "dangling", ec);
  if (!ec) {
    EXPECT_FALSE(sameDir(at("dangling"), at("dangling")));
  }
}

}  // namespace
}  // namespace skid::local
