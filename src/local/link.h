// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Launch links: skid://launch?event=42 opens the launcher at one Event.
#include <cstdint>
#include <optional>
#include <string_view>

namespace skid::local {

// The Event number a launch link names (0 when it names none or a bad one);
// nothing when the text is not a launch link at all.
std::optional<std::int64_t> LinkEvent(std::string_view text);

}  // namespace skid::local
