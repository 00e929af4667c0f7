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
