// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "local/local_test_support.h"
#include "local/session_test_support.h"
#include "base/error_test_support.h"

namespace skid::local {
namespace {

using namespace sessiontest;

TEST(SessionStore, RoundTripOnTheRealStore) {
  SKID_NEED_CREDENTIAL_STORE();
  KeepSession keep;
  // Non-ASCII text and bytes that a conversion on the way would change.
  const std::string token = "t\xc3\xb6k\xe2\x82\xac" "n-\xf0\x9f\x8f\x81-\x01\x7f-" + std::string(700, 'z');

  EXPECT_EQ(LoadSession(), "");
  ASSERT_FALSE(SaveSession("first"));
  ASSERT_FALSE(SaveSession(token));
  EXPECT_EQ(LoadSession(), token) << "the second save replaces the first, byte for byte";
  EXPECT_EQ(platform::readCredential(sessionTarget), token) << "under the target other tools look for";

  Error err = SaveSession("");
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs("empty Launcher Session"));
  EXPECT_EQ(LoadSession(), token) << "an empty token writes nothing";

  DeleteSession();
  EXPECT_EQ(LoadSession(), "");
  DeleteSession();  // nothing there: nothing happens
  EXPECT_EQ(LoadSession(), "");
}

// A State or Play whose old token the service refused must not remove the
// token a sign-in stored while the request was out.
TEST(SessionStore, DeleteIfForgetsOnlyTheSameToken) {
  SKID_NEED_CREDENTIAL_STORE();
  KeepSession keep;
  ASSERT_FALSE(SaveSession("fresh"));
  DeleteSessionIf("refused");
  EXPECT_EQ(LoadSession(), "fresh");
  DeleteSessionIf("fresh");
  EXPECT_EQ(LoadSession(), "");
  DeleteSessionIf("");  // nothing stored: nothing happens
  EXPECT_EQ(LoadSession(), "");
}

TEST(SessionStore, AFailedSaveNamesTheStore) {
  if (platform::credentialStoreName() != "the keyring")
    GTEST_SKIP() << "Credential Manager can't be made to fail from a test";
  // A fresh process, so that no earlier connection to the keyring is reused.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        localtest::setEnv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/skid-test-bus");
        Error err = SaveSession("a token");
        const std::string want = "couldn't save the sign-in to the keyring: ";
        if (err && err.text().rfind(want, 0) == 0 && err.text().find("a token") == std::string::npos) std::exit(0);
        std::fprintf(stderr, "got %s\n", err ? err.text().c_str() : "no error");
        std::exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace skid::local
