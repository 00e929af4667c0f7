// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The session token of Skid Online, kept in the platform's credential store
// (Credential Manager on Windows, the Secret Service keyring elsewhere) and
// read back for every request; the launcher keeps no copy between calls.
#include <string>

#include "base/error.h"

namespace skid::local {

// The credential's target and user name.
inline constexpr const char* sessionTarget = "net.quillon.SkidLauncher/launcher-session";
inline constexpr const char* sessionUser = "launcher-session";

// Stores the token's bytes as they are, replacing an earlier one. An empty
// token is refused and nothing is written.
Error SaveSession(const std::string& token);
// The stored token, or empty when there is none or the store can't be read.
std::string LoadSession();
// Forgets the token; a missing one is no error.
void DeleteSession();
// Forgets the token only while it is still token: the service refusing an old
// token must not remove the one a sign-in stored in the meantime.
void DeleteSessionIf(const std::string& token);

}  // namespace skid::local
