#pragma once
// Launch links: skid://launch?event=42 opens the launcher at one Event.
#include <cstdint>
#include <string_view>
#include <utility>

namespace skid::local {

// The Event number a launch link names (0 when it names none or a bad one)
// and whether the text is a launch link at all.
std::pair<std::int64_t, bool> LinkEvent(std::string_view text);

}  // namespace skid::local
