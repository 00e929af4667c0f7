// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What answers the page's calls, apart from the window so that the page's
// own signals (page_unload.h) can wrap it without the window's header.
#include <functional>
#include <string>

#include "base/error.h"
#include "base/json.h"

namespace skid::shell {

// A bound operation: the page's arguments as a JSON array, the result as JSON
// (null for none) or an error whose text the page shows unchanged. The
// bridge has checked the call (bridge.h answerCall): `args` is a JSON array.
using CallHandler = std::function<Result<Json>(const std::string& method, const Json& args)>;

}  // namespace skid::shell
