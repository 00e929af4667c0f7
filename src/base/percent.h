#pragma once
// Percent-decoding of URL parts, shared by the launch-link reader and the
// WebView2 shell's page addresses.
#include <optional>
#include <string>
#include <string_view>

namespace skid {

// "%XX" becomes the byte XX; with plusIsSpace (a query) "+" becomes a space.
// Nothing for a "%" not followed by two hex digits.
std::optional<std::string> percentDecode(std::string_view s, bool plusIsSpace = false);

}  // namespace skid
