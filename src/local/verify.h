// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Checking a game folder against a manifest, the digests it needs, and what
// the result means: which files the 1.2 update can restore, and which game
// version a folder holds.
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "base/progress.h"
#include "local/manifest.h"

namespace skid::local {

// Why there is nothing to check or repair: no game folder is known.
inline constexpr const char* noGameDir = "the Launcher hasn't found your Skid folder";

// The bad paths of the game folder in use, checked against the built-in
// manifest; an error on cancellation, a bad manifest or no game folder.
Result<std::vector<std::string>> CheckFiles(const Context& ctx, const Progress& progress);

bool OnlyUpdateFiles(const std::vector<std::string>& bad);

// "1.2", "1.0", "unknown", or empty text when the folder has no Skid.exe
// (or is empty text itself).
std::string SkidVersion(const std::string& dir);

}  // namespace skid::local
