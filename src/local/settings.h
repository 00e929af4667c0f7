// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The game's settings file: settings.ini in the data folder, shared
// with the game. The launcher knows 18 settings, rewrites only their lines and
// keeps every other line byte for byte; a save goes through path + ".tmp" and
// a rename.
#include <map>
#include <string>

#include "base/error.h"

namespace skid::local {

// Setting name → value. Loaded: an absent name is not set in the file. Saved:
// an absent name leaves its lines alone, an empty value removes them.
using Settings = std::map<std::string, std::string>;

// The operations keep their given names; their bodies, by path, are
// loadSettingsAt and saveSettingsAt (settings_internal.h).
// loadSettingsAt(settingsPath()).
Result<Settings> LoadSettings();
// saveSettingsAt(settingsPath(), changes).
Error SaveSettings(const Settings& changes);

}  // namespace skid::local
