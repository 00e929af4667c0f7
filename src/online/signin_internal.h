// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The sign-in's callback handling apart from its loopback socket, for tests.
#include <httplib.h>

#include <functional>
#include <string>
#include <string_view>

#include "online/signin.h"

namespace skid::online::detail {

// Makes svr answer the browser's callback: a request for host (the Host
// header, exactly) to /callback with the given state and a code gets the
// success page and hands the code to onCode; a wrong state or no code gets
// the failure page, another path 404 and another Host 403.
void answerCallbacks(httplib::Server& svr, const std::string& host, const std::string& state, const std::string& site,
                     std::function<void(const std::string& code)> onCode);

}  // namespace skid::online::detail

namespace skid::online {

// 32 random bytes as unpadded URL-safe base64 (43 characters).
std::string random();

// The PKCE challenge of a verifier: SHA-256 of its characters, unpadded URL-safe base64.
std::string challenge(const std::string& verifier);

// site + "/launcher/authorize?code_challenge=…&port=…&state=…".
std::string authorizeURL(const std::string& site, int port, const std::string& state, const std::string& challenge);

// The page the browser shows after its callback: success when ok, else the
// failure variant. site only names the background image.
std::string callbackPage(const std::string& site, bool ok);

// Unpadded URL-safe base64 (RFC 4648 §5).
std::string base64URL(std::string_view bytes);

}  // namespace skid::online
