// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Percent-coding of URL parts: decoding is shared by the launch-link reader
// and the WebView2 shell's page addresses, encoding makes the game's options
// part of a steam: URL.
#include <optional>
#include <string>
#include <string_view>

namespace skid {

// "%XX" becomes the byte XX; with plusIsSpace (a query) "+" becomes a space.
// Nothing for a "%" not followed by two hex digits.
std::optional<std::string> percentDecode(std::string_view s, bool plusIsSpace = false);

// Every byte but letters, digits and "-._~" (RFC 3986's unreserved) as
// "%XX" with upper-case hex digits, so the result means nothing but itself
// in any part of a URL.
std::string percentEncode(std::string_view s);

}  // namespace skid
