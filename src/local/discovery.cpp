// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/discovery.h"
#include "local/discovery_internal.h"

#include <algorithm>
#include <array>

#include "base/fold.h"
#include "local/datadir.h"
#include "local/datadir_internal.h"
#include "local/settings.h"
#include "local/steam.h"
#include "local/steam_internal.h"
#include "local/vdf.h"
#include "platform/registry.h"

namespace skid::local {

using platform::RegistryRoot;

std::vector<std::string> registeredGames() {
  struct List {
    RegistryRoot root;
    const char* keyPath;
  };
  static constexpr std::array<List, 3> lists{{
      {RegistryRoot::LocalMachine, R"(SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall)"},
      {RegistryRoot::LocalMachine, R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall)"},
      {RegistryRoot::CurrentUser, R"(Software\Microsoft\Windows\CurrentVersion\Uninstall)"},
  }};
  std::vector<std::string> dirs;
  for (const List& list : lists) {
    auto entries = platform::registry().subKeys(list.root, list.keyPath);
    if (!entries) continue;
    for (const std::string& entry : *entries) {
      const std::string key = std::string(list.keyPath) + "\\" + entry;
      if (!equalFold(registryString(list.root, key, "DisplayName"), "Skid")) continue;
      std::string dir = registryString(list.root, key, "InstallLocation");
      if (!dir.empty() && holdsGame(dir)) dirs.push_back(cleanDir(dir));
    }
  }
  return dirs;
}

std::vector<std::string> gameDirs() {
  std::vector<std::string> dirs;
  auto add = [&](const std::string& dir) {
    if (dir.empty()) return;
    if (std::any_of(dirs.begin(), dirs.end(), [&](const std::string& d) { return sameDir(d, dir); })) return;
    dirs.push_back(dir);
  };
  for (const std::string& root : steamRoots()) add(SteamGame(root));
  for (const std::string& dir : registeredGames()) add(dir);
  return dirs;
}

std::string GameDir() {
  // A setting that no longer holds the game is passed over, not reported.
  const Settings settings = LoadSettings().value_or(Settings{});
  if (auto it = settings.find("GameDir"); it != settings.end() && !it->second.empty() && holdsGame(it->second))
    return it->second;
  auto dirs = gameDirs();
  return dirs.empty() ? "" : dirs.front();
}

}  // namespace skid::local
