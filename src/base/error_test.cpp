// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/error.h"

#include <gtest/gtest.h>

#include "base/context.h"

namespace skid {
namespace {

struct StatusError : ErrorNode {
  int status = 0;
  std::string text() const override { return "status " + std::to_string(status); }
};

TEST(Error, NullMeansSuccess) {
  Error e;
  EXPECT_FALSE(e);
  EXPECT_EQ(e.text(), "");
  EXPECT_FALSE(e.unwrap());
}

TEST(Error, WrapPutsCauseTextInPlaceOfW) {
  Error cause = newError("file not found");
  Error e = errorf("couldn't start Skid: %w", cause);
  EXPECT_EQ(e.text(), "couldn't start Skid: file not found");
  EXPECT_EQ(e.unwrap(), cause);
  EXPECT_TRUE(is(e, cause));
  EXPECT_FALSE(is(e, newError("file not found"))) << "identity, not text";
}

TEST(Error, FormatVerbs) {
  EXPECT_EQ(sprintf("release check: bad entry for %q", "a\"b"), R"(release check: bad entry for "a\"b")");
  EXPECT_EQ(sprintf("%d of %d (%s) 100%%", 3, std::int64_t(-4), std::string("x")), "3 of -4 (x) 100%");
  EXPECT_EQ(sprintf("missing %s"), "missing %!s(MISSING)");
  EXPECT_EQ(errorf("%s: %v", "plain", newError("not wrapped")).unwrap(), Error()) << "%v does not wrap";
}

TEST(Error, IdentityChecksWalkTheChain) {
  auto status = std::make_shared<StatusError>();
  status->status = 403;
  Error api(status);
  Error chain = errorf("outer: %w", errorf("middle: %w", api));
  ASSERT_NE(as<StatusError>(chain), nullptr);
  EXPECT_EQ(as<StatusError>(chain)->status, 403);
  EXPECT_EQ(chain.text(), "outer: middle: status 403");
  EXPECT_EQ(as<SystemError>(chain), nullptr);

  Error cancelled = errorf("download: %w", ErrCanceled);
  EXPECT_TRUE(isCanceled(cancelled));
  EXPECT_FALSE(isDeadline(cancelled));
}

TEST(Error, SystemErrorReadsLikeGo) {
  Error e = systemError("open", "/nope/launcher.json", ENOENT);
  EXPECT_EQ(e.text(), "open /nope/launcher.json: no such file or directory");
  EXPECT_TRUE(isNotExist(errorf("load: %w", e)));
  EXPECT_FALSE(isNotExist(systemError("open", "/x", EACCES)));
}

// A failed Result always says why, even when the code that failed had no
// error to give; a real error passes through as the same value.
TEST(Error, AFailureAlwaysCarriesAnError) {
  Result<int> empty = failure(Error());
  ASSERT_FALSE(empty.has_value());
  EXPECT_TRUE(empty.error());
  EXPECT_FALSE(empty.error().text().empty());

  const Error cause = newError("disk full");
  Result<int> real = failure(cause);
  ASSERT_FALSE(real.has_value());
  EXPECT_EQ(real.error(), cause);
}

}  // namespace
}  // namespace skid

