// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The data folder: where the launcher keeps launcher.json and
// settings.ini, the one-time move of a folder with an older name, and the
// same-folder test. Paths are UTF-8 text. Nothing here keeps state.
#include <map>
#include <string>

namespace skid::local {

// moveOnce for every entry of renamed(). Failures are ignored.
void MigrateOldNames();

// The data folder's path (UTF-8): where launcher.json, settings.ini and the
// launcher's log live.
std::string DataDir();

}  // namespace skid::local
