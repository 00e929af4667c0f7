// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Names taken from archives and record files: cleaning and the rule that
// they stay inside the folder they are joined to. The rule is Windows's on
// every platform, because the game and its files are Windows's.
#include <string>
#include <string_view>

namespace skid {

// Backslashes turned into "/", then cleaned lexically: "." and empty
// elements dropped, an element followed by ".." dropped with it, no
// trailing "/". A rooted name stays rooted; an empty result is ".".
std::string cleanZipPath(std::string_view name);

// Not empty, not rooted, no ":", no byte below 0x20, no Windows device name
// (NUL, CON, COM1, LPT1, ...) as any element, on Windows no element ending
// in "." or " ", and no climbing out through "..". Both "/" and "\"
// separate elements.
bool isLocal(std::string_view path);

}  // namespace skid
