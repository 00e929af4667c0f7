// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The credential store: one generic secret per target name (Credential
// Manager on Windows, the Secret Service keyring elsewhere). Never a plain
// file.
//
//   writeCredential(target, user, secret)  store or replace a secret
//   readCredential(target)                 the secret, if there is one
//   deleteCredential(target)               forget it
//   credentialStoreName()                  the store as messages name it
#include <optional>
#include <string>

#include "base/error.h"

namespace skid::platform {

// Replaces any earlier secret of the same target. The error's text is the
// platform's own.
Error writeCredential(const std::string& target, const std::string& userName, const std::string& secret);
// Nothing when there is no such secret or the store can't be read.
std::optional<std::string> readCredential(const std::string& target);
// Missing secrets are not an error; the result is ignored by callers.
void deleteCredential(const std::string& target);
// The store's name as messages give it: "Credential Manager" on Windows,
// "the keyring" elsewhere.
std::string credentialStoreName();

}  // namespace skid::platform
