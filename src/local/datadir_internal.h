// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The folders under MigrateOldNames: only the local module and its tests
// include this.
#include <map>
#include <string>

#include "local/datadir.h"

namespace skid::local {

// "APPDATA" when non-empty, else the platform's per-user configuration
// folder, else empty (no error).
std::string appData();

// appData joined with "Skid LAN CE" (the relative "Skid LAN CE" when
// appData is empty).
std::string dataDir();

// Older data-folder path → current one; exactly one entry:
// appData/"Skid Native" → dataDir.
std::map<std::string, std::string> renamed();

// When the file system can't report on newPath, renames oldPath to it (a
// failed rename is ignored); when newPath exists, nothing happens.
void moveOnce(const std::string& oldPath, const std::string& newPath);

// True exactly when both paths (links followed) can be examined and name the
// same file-system object, however they are spelled. False when either can't
// be examined, even for a path compared with itself.
bool sameDir(const std::string& a, const std::string& b);

}  // namespace skid::local
