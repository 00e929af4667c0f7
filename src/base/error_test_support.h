// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// GoogleTest matchers for Errors and Results, so that a test states what it
// expects and a failure shows the error's text without the test printing it.
//
//   EXPECT_THAT(err, IsOk())                      a null Error, or a Result holding a value
//   EXPECT_THAT(result, ErrorIs("text"))          a failure whose text is "text"
//   EXPECT_THAT(err, ErrorIs(HasSubstr("disk")))  ... or whose text matches a string matcher
//   EXPECT_THAT(err, ErrorIs(ErrCanceled))        a failure that is, or wraps, that error
#include <gmock/gmock.h>

#include <expected>
#include <functional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#include "base/error.h"

namespace skid {

// How GoogleTest shows an Error and a Result in a failure message.
inline void PrintTo(const Error& err, std::ostream* os) {
  *os << (err ? "error " + ::testing::PrintToString(err.text()) : std::string("no error"));
}
template <class T>
void PrintTo(const std::expected<T, Error>& result, std::ostream* os) {
  if (!result) return PrintTo(result.error(), os);
  *os << "a value";
  if constexpr (!std::is_void_v<T>) *os << " " << ::testing::PrintToString(*result);
}

namespace test_matchers {

inline const Error* errorOf(const Error& err) { return err ? &err : nullptr; }
template <class T>
const Error* errorOf(const std::expected<T, Error>& result) {
  return result ? nullptr : &result.error();
}

class IsOkMatcher {
 public:
  template <class V>
  bool MatchAndExplain(const V& value, ::testing::MatchResultListener* listener) const {
    const Error* err = errorOf(value);
    if (err) *listener << "which failed: " << err->text();
    return err == nullptr;
  }
  void DescribeTo(std::ostream* os) const { *os << "succeeds"; }
  void DescribeNegationTo(std::ostream* os) const { *os << "fails"; }
};

// A failure whose error passes `test`, described as "fails <what>".
class FailureMatcher {
 public:
  FailureMatcher(std::function<bool(const Error&)> test, std::string what)
      : test_(std::move(test)), what_(std::move(what)) {}
  template <class V>
  bool MatchAndExplain(const V& value, ::testing::MatchResultListener* listener) const {
    const Error* err = errorOf(value);
    if (!err) {
      *listener << "which succeeded";
      return false;
    }
    *listener << "whose text is " << ::testing::PrintToString(err->text());
    return test_(*err);
  }
  void DescribeTo(std::ostream* os) const { *os << "fails " << what_; }
  void DescribeNegationTo(std::ostream* os) const { *os << "succeeds, or doesn't fail " << what_; }

 private:
  std::function<bool(const Error&)> test_;
  std::string what_;
};

}  // namespace test_matchers

// Success: a null Error, or a Result that holds a value.
inline auto IsOk() { return ::testing::MakePolymorphicMatcher(test_matchers::IsOkMatcher()); }

// A failure whose text equals `text`, or matches it when it is a matcher.
template <class M>
  requires(!std::is_same_v<std::remove_cvref_t<M>, Error>)
auto ErrorIs(M&& text) {
  auto matcher = ::testing::MatcherCast<const std::string&>(std::forward<M>(text));
  std::string what = "with a text that " + ::testing::DescribeMatcher<const std::string&>(matcher);
  return ::testing::MakePolymorphicMatcher(test_matchers::FailureMatcher(
      [matcher](const Error& err) { return matcher.Matches(err.text()); }, std::move(what)));
}
inline auto ErrorIs(const char* text) { return ErrorIs(std::string(text)); }

// A failure that is target or wraps it (is(), base/error.h).
inline auto ErrorIs(const Error& target) {
  return ::testing::MakePolymorphicMatcher(test_matchers::FailureMatcher(
      [target](const Error& err) { return is(err, target); }, "with, or wrapping, " + target.text()));
}

}  // namespace skid
