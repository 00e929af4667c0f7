// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Small helpers for folders and names shared across the game-file code.
#include <string>
#include <vector>

namespace skid {

// True when the file system can report on the path (it exists and its
// attributes can be read).
bool exists(const std::string& path);

// True when list holds text, letter case ignored.
bool containsFold(const std::vector<std::string>& list, const std::string& text);

}  // namespace skid
