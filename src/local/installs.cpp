// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/installs.h"

#include "base/fsio.h"
#include "local/datadir.h"
#include "local/datadir_internal.h"
#include "local/discovery.h"
#include "local/discovery_internal.h"
#include "local/patch.h"
#include "local/settings.h"
#include "local/steam.h"
#include "local/steam_internal.h"
#include "local/verify.h"

namespace skid::local {

void to_json(Json& j, const Install& i) {
  j = Json{{"dir", i.Dir}, {"steam", i.Steam}, {"version", i.Version}, {"patch", i.Patch}};
}

Install InstallAt(const std::string& dir) {
  return Install{dir, !dir.empty() && !steamInstall(dir).empty(), SkidVersion(dir), PatchVersion(dir)};
}

std::vector<Install> FindInstalls() {
  std::vector<std::string> dirs = gameDirs();
  const Settings settings = LoadSettings().value_or(Settings{});  // an unreadable file chooses nothing
  auto chosen = settings.find("GameDir");
  if (chosen != settings.end() && !chosen->second.empty() && holdsGame(chosen->second)) {
    bool found = false;
    for (const auto& d : dirs) found = found || sameDir(d, chosen->second);
    if (!found) dirs.insert(dirs.begin(), chosen->second);
  }
  std::vector<Install> out;
  for (const auto& d : dirs) out.push_back(InstallAt(d));
  return out;
}

}  // namespace skid::local
