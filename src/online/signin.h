// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The browser sign-in: a one-off HTTP server on the loopback address, the
// service's authorisation page opened in the system browser with a random
// state and a PKCE challenge (RFC 7636), and the code it sends back traded
// for a session token.
#include <functional>
#include <string>

#include "base/context.h"
#include "base/error.h"

namespace skid::online {

// Opens an address in the system browser.
using Opener = std::function<Error(const std::string& url)>;

// Waits for the browser's callback until ctx ends (its error is returned:
// cancelled or deadline exceeded). The loopback server and its port are
// closed on every way out.
Result<std::string> SignIn(const Context& ctx, const std::string& site, const Opener& open);

}  // namespace skid::online
