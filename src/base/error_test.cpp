// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/error.h"

#include <gtest/gtest.h>

#include "base/context.h"
#include "base/error_test_support.h"

namespace skid {
namespace {

// Checks error values from plain nodes up to the matchers: chains are built with errorf and then
// read back through text, unwrap, is and as. StatusError stands for a custom node kind with no
// cause of its own, so it ends any chain it is in. The static_asserts check at compile time that a
// failed Result can't be built around failure().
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
  // The verb stays in the marker, so the text shows which argument was left out.
  EXPECT_EQ(sprintf("missing %s"), "missing %!s(MISSING)");
  EXPECT_EQ(errorf("%s: %v", "plain", newError("not wrapped")).unwrap(), Error()) << "%v does not wrap";
}

TEST(Error, IdentityChecksWalkTheChain) {
  auto status = std::make_shared<StatusError>();
  status->status = 403;
  Error api(status);
  // Two wraps put StatusError at the third link, so as must unwrap twice to reach it.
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
  // The SystemError sits under a "load" wrapper here, so this passes only if isNotExist searches
  // the chain.
  EXPECT_TRUE(isNotExist(errorf("load: %w", e)));
  EXPECT_FALSE(isNotExist(systemError("open", "/x", EACCES)));
}

// A failed Result always carries an error: it is made only from a Failure,
// never from a bare std::unexpected, and failure() stops the program on a
// null error where it is made.
static_assert(!std::is_constructible_v<Result<int>, std::unexpected<Error>>);
// The in-place form needs its own check, because std::expected has a constructor for it that
// Result must not expose.
static_assert(!std::is_constructible_v<Result<int>, std::unexpect_t, Error>);
static_assert(!std::is_constructible_v<Result<void>, std::unexpected<Error>>);
static_assert(!std::is_constructible_v<Failure, Error>);

TEST(Error, AFailureAlwaysCarriesAnError) {
  const Error cause = newError("disk full");
  Result<int> real = failure(cause);
  ASSERT_FALSE(real.has_value());
  EXPECT_EQ(real.error(), cause);
  // The death test runs the statement in a child process, so the abort doesn't end the test run;
  // the pattern is a regular expression matched against stderr, hence the escaped parentheses.
  EXPECT_DEATH((void)failure(Error()), "failure\\(\\) without an error");
}

// The tests' matchers: success of either kind, a failure by its text, and
// a failure by the error it wraps.
TEST(Error, Matchers) {
  using ::testing::HasSubstr;
  using testing::Not;
  const Error wrapped = errorf("couldn't download: %w", ErrCanceled);
  EXPECT_THAT(Error(), IsOk());
  EXPECT_THAT(Result<int>(3), IsOk());
  EXPECT_THAT(Result<void>(), IsOk());
  EXPECT_THAT(wrapped, Not(IsOk()));
  EXPECT_THAT(Result<int>(failure(wrapped)), Not(IsOk()));

  // A plain string must equal the whole text, while HasSubstr below accepts a part of it.
  EXPECT_THAT(wrapped, ErrorIs("couldn't download: context canceled"));
  EXPECT_THAT(Result<int>(failure(wrapped)), ErrorIs(HasSubstr("download")));
  EXPECT_THAT(wrapped, ErrorIs(ErrCanceled));
  EXPECT_THAT(wrapped, Not(ErrorIs(ErrDeadlineExceeded)));
  // A success fails ErrorIs whatever the target, because the matcher rejects it before running its
  // test.
  EXPECT_THAT(Error(), Not(ErrorIs(ErrCanceled)));
  // Every text contains the empty string, so only the Result's success can make this matcher
  // refuse.
  EXPECT_THAT(Result<int>(3), Not(ErrorIs(HasSubstr(""))));

  ::testing::StringMatchResultListener why;
  // Calling the matcher directly captures its explanation, which must carry the error's text for a
  // failed test to be readable.
  EXPECT_FALSE(::testing::ExplainMatchResult(IsOk(), wrapped, &why));
  EXPECT_EQ(why.str(), "which failed: couldn't download: context canceled");
}

}  // namespace
}  // namespace skid

