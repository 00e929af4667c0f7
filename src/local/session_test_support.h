// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Test support for the session store, shared by the local and App tests:
// whether a credential store answers at all, and a guard that leaves the
// real session entry as it found it, so a test run on a developer's desktop
// doesn't sign the launcher out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "local/session.h"
#include "platform/credentials.h"
#include "base/ignore.h"

namespace skid::local::sessiontest {

// Empty when the store answers; else why the tests that need it are skipped.
inline std::string storeMissing() {
  if (platform::credentialStoreName() == "the keyring" && !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
    return "no D-Bus session, so no Secret Service: run the tests under dbus-run-session with "
           "gnome-keyring-daemon unlocked (scripts/test does)";
  std::random_device rd;
  const std::string target = "net.quillon.SkidLauncher.test/probe-" + std::to_string(rd());
  if (Error err = platform::writeCredential(target, "probe", "probe"))
    return "the credential store doesn't answer: " + err.text();
  auto back = platform::readCredential(target);
  platform::deleteCredential(target);
  if (back != "probe") return "the credential store doesn't give back what it stored";
  return "";
}

// Skips the test when the store doesn't answer.
#define SKID_NEED_CREDENTIAL_STORE()                                                      \
  do {                                                                                    \
    if (std::string why = ::skid::local::sessiontest::storeMissing(); !why.empty()) \
      GTEST_SKIP() << why;                                                                \
  } while (0)

// Keeps the session entry that was there before the test and puts it back.
class KeepSession {
 public:
  KeepSession() : saved_(platform::readCredential(sessionTarget)) { DeleteSession(); }
  ~KeepSession() {
    if (saved_) ignore(platform::writeCredential(sessionTarget, sessionUser, *saved_), "restoring the saved session");
    else DeleteSession();
  }
  KeepSession(const KeepSession&) = delete;
  KeepSession& operator=(const KeepSession&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace skid::local::sessiontest
