// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/installs.h"

#include <gtest/gtest.h>

#include "local/local_test_support.h"
#include "local/steam_test_support.h"
#include "reference_game.h"

namespace skid::platform {
// The platform's own registry (on Linux, the stand-in that reads Steam's folders).
std::shared_ptr<const Registry> systemRegistry();
}  // namespace skid::platform

namespace skid::local {
namespace {

using namespace localtest;
using namespace steamtest;

class InstallsTest : public AppDataTest {
 protected:
  // Steam's copy, a 1.2 reference game with the Windows Patch record.
  std::string addSteam() {
    fs::path steam = fsio::toPath(at("Steam"));
    writeManifest(steam, "Skid");
    reg.setUserSteam(text(steam));
    fs::path game = steam / "steamapps" / "common" / "Skid";
    EXPECT_FALSE(testing::writeReferenceGame(game));
    writeText(game / "dinput8.dll", "d");
    writeText(game / "skid-windows-patch.txt", "1.3.0\ndinput8.dll\n");
    return text(game);
  }
  void setGameDir(const std::string& dir) { writeText(fsio::toPath(at("Skid LAN CE/settings.ini")), "GameDir=" + dir + "\n"); }
  RegistryGuard reg;
};

TEST_F(InstallsTest, NothingFound) {
  setGameDir(at("Nowhere"));
  EXPECT_TRUE(FindInstalls().empty());
  EXPECT_EQ(InstallAt(at("Nowhere")), (Install{at("Nowhere"), false, "", ""}));
}

TEST_F(InstallsTest, SteamCopyAndTheChosenFolder) {
  const std::string steamGame = addSteam();
  const Install steam{steamGame, true, "1.2", "1.3.0"};
  const std::string mine = at("Games/Skid");
  ASSERT_FALSE(testing::writeReferenceGame(fsio::toPath(mine), testing::ExeForm::V10));
  const std::string noExe = at("Empty");
  fs::create_directories(fsio::toPath(noExe));

  struct Case {
    const char* what;
    std::string setting;
    std::vector<Install> want;
  } cases[] = {
      {"no choice", "", {steam}},
      {"choice without Skid.exe", noExe, {steam}},
      {"choice that is Steam's folder, spelled otherwise", steamGame + "/.", {steam}},
      {"choice discovery didn't find comes first", mine, {{mine, false, "1.0", ""}, steam}},
  };
  for (const auto& c : cases) {
    setGameDir(c.setting);
    EXPECT_EQ(FindInstalls(), c.want) << c.what;
  }
  EXPECT_EQ(Json(steam), (Json{{"dir", steamGame}, {"steam", true}, {"version", "1.2"}, {"patch", "1.3.0"}}));
}

#ifndef _WIN32
// Steam on a Linux desktop: its folder is ~/.local/share/Steam and also
// ~/.steam/steam, a link to it; its library file names the folder through
// either spelling, or both. The copy is listed once, Steam's, and so is a
// chosen folder that is the same copy through the link.
TEST_F(InstallsTest, OneSteamReachedThroughALinkIsListedOnce) {
  const fs::path home = fsio::toPath(at("home"));
  const fs::path real = home / ".local" / "share" / "Steam";
  const fs::path link = home / ".steam" / "steam";
  writeManifest(real, "Skid");
  ASSERT_FALSE(testing::writeReferenceGame(real / "steamapps" / "common" / "Skid"));
  fs::create_directories(link.parent_path());
  fs::create_symlink(real, link);
  platform::ScopedRegistry system(platform::systemRegistry());
  env.set("HOME", text(home));

  struct Case {
    const char* what;
    std::vector<std::string> libraries;
    std::string setting;
  } cases[] = {
      {"the library named by its real path", {text(real)}, ""},
      {"the library named through the link", {text(link)}, ""},
      {"both", {text(link), text(real)}, ""},
      {"with a library file of Steam's own kind and the choice through the other name", {text(real)},
       text(real / "steamapps" / "common" / "Skid")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeLibraryFolders(real, c.libraries);
    setGameDir(c.setting);
    auto found = FindInstalls();
    ASSERT_EQ(found.size(), 1u) << Json(found).dump();
    EXPECT_TRUE(found[0].Steam);
    EXPECT_EQ(found[0].Version, "1.2");
  }
}
#endif

}  // namespace
}  // namespace skid::local
