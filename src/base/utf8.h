// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// UTF-8 runes, one at a time: the one decoder behind quoting, JSON's
// repairs and the Unicode case helpers (base/fold.h).
//
//   decodeRune(text, rune, size)  the rune at the start of text, or false
//   appendRune(out, rune)         a valid rune's UTF-8 bytes appended
#include <cstddef>
#include <string>
#include <string_view>

namespace skid {

// Decodes one UTF-8 rune at the start of text. False (and size 1) for an
// invalid or truncated sequence: overlong forms, surrogates, beyond
// U+10FFFF, a missing continuation byte, or empty text (size 0 then).
bool decodeRune(std::string_view text, char32_t& rune, std::size_t& size);

// Appends a rune (at most U+10FFFF, no surrogate) as UTF-8.
void appendRune(std::string& out, char32_t rune);

}  // namespace skid
