// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The copies of the game found on this machine, described for the page.
#include <string>
#include <vector>

#include "base/json.h"

namespace skid::local {

struct Install {
  std::string Dir;      // as given
  bool Steam = false;   // the game folder of a Steam library of a known Steam root
  std::string Version;  // "1.2", "1.0", "unknown", or empty without Skid.exe
  std::string Patch;    // the installed Windows Patch version, or empty
  bool operator==(const Install&) const = default;
};
void to_json(Json& j, const Install& i);

Install InstallAt(const std::string& dir);
// Every copy discovery finds; the "GameDir" setting first when it holds the
// game and discovery didn't find that folder.
std::vector<Install> FindInstalls();

}  // namespace skid::local
