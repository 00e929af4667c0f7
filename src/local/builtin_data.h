// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Data built into the launcher from src/local/data: the game manifest, the
// version digests and the notice ids. Made from the reference game in
// testing/ (skid-reference-game data); a release drops the real game's data
// into that folder.
#include <string_view>

namespace skid::local {

// The content of one data file; empty when there is no such file.
std::string_view builtinData(std::string_view name);

}  // namespace skid::local
