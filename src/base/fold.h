// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Letter case, in two meanings; each caller picks one by name.
//
//   equalFold(a, b)       names people and Windows write: file, patch,
//                         registry and Steam library names, VDF keys.
//                         Unicode simple case folding of UTF-8 text.
//   equalFoldASCII(a, b)  protocol tokens: HTTP header names, JSON keys,
//                         URL schemes and hosts. ASCII letters only.
//   lowerText(text)       Unicode lower case of UTF-8 text
//
// The Unicode forms work rune by rune with the simple (one rune to one
// rune) mappings of Unicode 14; bytes that aren't valid UTF-8 stay as they
// are and match only themselves. Under simple folding "ſ" matches "s", the
// Kelvin sign "K" matches "k", and "İ" matches only itself.
#include <string>
#include <string_view>

namespace skid {

bool equalFold(std::string_view a, std::string_view b);
bool equalFoldASCII(std::string_view a, std::string_view b);
std::string lowerText(std::string_view text);

}  // namespace skid
