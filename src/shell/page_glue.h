// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The page's bridge object, window.__skidBridge, which every backend puts in
// place before any of the page's own scripts run. It carries the
// enumerations the page reads (Options::enums, such as "Platform").
#include <string>
#include <string_view>

#include "base/json.h"

namespace skid::shell {

// The script that defines the frozen bridge object with `enums` and, when
// not empty, `members`: more members in script text ("listen(fn) {...}").
// encodeJSON writes "<" as \u003c, so no text in the enumerations can end
// a script element the script is put in.
std::string bridgeObjectScript(const Json& enums, std::string_view members = {});

}  // namespace skid::shell
