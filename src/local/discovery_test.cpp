// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/discovery.h"
#include "local/discovery_internal.h"

#include <gtest/gtest.h>

#include "local/local_test_support.h"
#include "local/steam_test_support.h"

namespace skid::local {
namespace {

using namespace localtest;
using namespace steamtest;
using platform::RegistryRoot;

constexpr const char* wowList = R"(SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall)";
constexpr const char* machineList = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall)";
constexpr const char* userList = R"(Software\Microsoft\Windows\CurrentVersion\Uninstall)";

class DiscoveryTest : public AppDataTest {
 protected:
  // A Steam root of the current user holding the game in its own library.
  std::string addSteam() {
    fs::path steam = fsio::toPath(at("Steam"));
    writeManifest(steam, "Skid");
    reg.setUserSteam(text(steam));
    return text(makeGameDir(steam / "steamapps" / "common" / "Skid"));
  }
  void setGameDir(const std::string& dir) {
    writeText(fsio::toPath(at("Skid LAN CE/settings.ini")), "Relay=on\nGameDir=" + dir + "\n");
  }

  RegistryGuard reg;
};

TEST_F(DiscoveryTest, NothingInstalled) {
  EXPECT_TRUE(registeredGames().empty());
  EXPECT_TRUE(gameDirs().empty());
  EXPECT_EQ(GameDir(), "");
  setGameDir(at("Nowhere"));
  EXPECT_EQ(GameDir(), "");
}

TEST_F(DiscoveryTest, RegisteredGames) {
  const std::string a = text(makeGameDir(fsio::toPath(at("A")))), b = text(makeGameDir(fsio::toPath(at("B"))));
  const std::string noExe = at("NoExe");
  fs::create_directories(fsio::toPath(noExe));
  struct Entry {
    RegistryRoot root;
    const char* list;
    const char* displayName;
    std::string location;
  } entries[] = {
      {RegistryRoot::LocalMachine, wowList, "Skid Racing", a},       // contains the name only
      {RegistryRoot::LocalMachine, wowList, "SKID", a + "/"},        // letter case, cleaned
      {RegistryRoot::LocalMachine, machineList, "\u017Fkid", b},     // long s folds to s
      {RegistryRoot::LocalMachine, machineList, "Skid", noExe},      // no Skid.exe
      {RegistryRoot::LocalMachine, machineList, "Skid", ""},         // no location
      {RegistryRoot::CurrentUser, userList, "S\u212Aid", a},         // Kelvin sign folds to k; a again
      {RegistryRoot::CurrentUser, userList, "SK\u0130D", b},         // dotted I is not i
      {RegistryRoot::CurrentUser, userList, " Skid", b},             // the whole name
      {RegistryRoot::CurrentUser, machineList, "Skid", b},           // not one of the three lists
  };
  int n = 0;
  for (const auto& e : entries) reg.addUninstall(e.root, e.list, "entry" + std::to_string(n++), e.displayName, e.location);

  EXPECT_EQ(registeredGames(), (std::vector<std::string>{a, b, a}));
  EXPECT_EQ(gameDirs(), (std::vector<std::string>{a, b})) << "one install under two lists is listed once";
}

TEST_F(DiscoveryTest, SteamFirstWithoutRepeats) {
  const std::string steamGame = addSteam();
  const std::string other = text(makeGameDir(fsio::toPath(at("Other"))));
  reg.addUninstall(RegistryRoot::LocalMachine, wowList, "{1}", "Skid", other);
  reg.addUninstall(RegistryRoot::CurrentUser, userList, "{2}", "Skid", steamGame + "/.");

  EXPECT_EQ(gameDirs(), (std::vector<std::string>{steamGame, other}));
}

TEST_F(DiscoveryTest, GameDirSettingFirst) {
  const std::string steamGame = addSteam();
  const std::string other = text(makeGameDir(fsio::toPath(at("Other"))));
  const std::string noExe = at("NoExe");
  fs::create_directories(fsio::toPath(noExe));
  reg.addUninstall(RegistryRoot::LocalMachine, wowList, "{1}", "Skid", other);

  struct Case {
    const char* name;
    std::optional<std::string> setting;  // none: no settings file
    std::string want;
  } cases[] = {
      {"no settings file", std::nullopt, steamGame},
      {"empty setting", "", steamGame},
      {"setting without Skid.exe", noExe, steamGame},
      {"setting naming a missing folder", at("Gone"), steamGame},
      {"setting spelled its own way, also Steam's folder", steamGame + "/.", steamGame + "/."},
      {"setting before the first found folder", other, other},
  };
  const fs::path settings = fsio::toPath(at("Skid LAN CE/settings.ini"));
  for (const auto& c : cases) {
    fs::remove(settings);
    if (c.setting) setGameDir(*c.setting);
    EXPECT_EQ(GameDir(), c.want) << c.name;
  }

  // Without Steam the first registered install is the fallback.
  fs::remove(settings);
  reg.fake->values.clear();
  reg.fake->subKeyLists.clear();
  reg.addUninstall(RegistryRoot::CurrentUser, userList, "{1}", "Skid", other);
  EXPECT_EQ(GameDir(), other);
}

}  // namespace
}  // namespace skid::local
