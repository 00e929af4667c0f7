// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Errors as values: a nullable, copyable handle to an immutable chain of
// messages. Nothing throws across module boundaries; operations return an
// Error (null = success) or a Result<T>.
//
// The wording of texts the player sees. The launcher's messages, and the
// file, network and parsing failures under them, read the way Go's standard
// library words them: "open <path>: permission denied", 'Get "<url>": ...',
// a lower-case start, no full stop, %q quoting as strconv.Quote. The page
// and saved reports match these texts word for word, so every module keeps
// to that one wording; comments elsewhere that say "as Go does" mean this.
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace skid {

class Error;

// One link of an error chain. Custom error kinds (an HTTP status from the
// service, say) derive from it and are found again with as<T>().
struct ErrorNode {
  virtual ~ErrorNode() = default;
  virtual std::string text() const = 0;
  virtual Error cause() const;
};

class [[nodiscard]] Error {
 public:
  Error() = default;
  explicit Error(std::shared_ptr<const ErrorNode> node) : node_(std::move(node)) {}

  explicit operator bool() const noexcept { return node_ != nullptr; }
  // The whole sentence the player sees; empty for no error.
  std::string text() const;
  // The wrapped cause, or no error.
  Error unwrap() const;
  const ErrorNode* node() const noexcept { return node_.get(); }
  // Identity, not text: two errors are equal only when they are the same value.
  bool operator==(const Error& other) const noexcept { return node_ == other.node_; }

 private:
  std::shared_ptr<const ErrorNode> node_;
};

// The failed outcome of a Result: an Error that is never null. failure()
// is the only way to make one, and a null Error stops the program there
// (as LLVM's Expected does): a failure with nothing to say is a slip in the
// code, caught by the first test that reaches it rather than shown to a
// player as a failure without a reason.
class [[nodiscard]] Failure {
 public:
  const Error& error() const& noexcept { return err_; }
  Error&& error() && noexcept { return std::move(err_); }

 private:
  friend Failure failure(Error err);
  explicit Failure(Error err) noexcept : err_(std::move(err)) {}
  Error err_;
};

// A failure carrying err, which must not be null.
Failure failure(Error err);

// A value or the error that kept it from being made. Unlike std::expected it
// is [[nodiscard]], as Error is: a result dropped unread is a failure nobody
// hears of (where dropping one is right, ignore() in base/ignore.h says why
// in the log). Its failed form is made only from a Failure, so it always
// carries an error.
template <class T>
class [[nodiscard]] Result : public std::expected<T, Error> {
 public:
  using Base = std::expected<T, Error>;

  Result()
    requires(std::is_void_v<T> || std::is_default_constructible_v<T>)
  = default;
  // A value: anything T is made from.
  template <class U = std::remove_cv_t<T>>
    requires(!std::is_void_v<T> && !std::is_same_v<std::remove_cvref_t<U>, Result> &&
             !std::is_same_v<std::remove_cvref_t<U>, Failure> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t> &&
             !std::is_same_v<std::remove_cvref_t<U>, Base> && std::is_constructible_v<T, U>)
  constexpr explicit(!std::is_convertible_v<U, T>) Result(U&& value) : Base(std::in_place, std::forward<U>(value)) {}
  template <class... A>
  constexpr explicit Result(std::in_place_t, A&&... args) : Base(std::in_place, std::forward<A>(args)...) {}
  Result(Failure f) : Base(std::unexpect, std::move(f).error()) {}
  // The results of std::expected's own steps (transform, and_then...),
  // whose errors came from Results already.
  // Only a Base itself: nothing that merely converts to one.
  template <class B>
    requires std::is_same_v<std::remove_cvref_t<B>, Base>
  Result(B&& other) : Base(std::forward<B>(other)) {}
};

// An error with a fixed text and no cause (Go's errors.New).
Error newError(std::string text);

// A failure of the operating system about one path, "open /x: permission denied".
struct SystemError : ErrorNode {
  std::string op, path;
  std::error_code code;
  std::string text() const override;
};
Error systemError(std::string op, std::string path, std::error_code code);
Error systemError(std::string op, std::string path, int errnoValue);
bool isNotExist(const Error& err);

// True when err or anything it wraps is target.
bool is(const Error& err, const Error& target);

// The first node in err's chain of type T, or nullptr.
template <class T>
const T* as(const Error& err) {
  for (Error e = err; e; e = e.unwrap())
    if (auto* t = dynamic_cast<const T*>(e.node())) return t;
  return nullptr;
}

// Go-style formatting: %s text, %q quoted text, %d integer, %v any, %w an
// Error whose text is inserted and which becomes the cause, %% a percent sign.
using FormatArg = std::variant<std::string_view, std::int64_t, std::uint64_t, double, bool, Error>;
std::string formatv(std::string_view format, std::initializer_list<FormatArg> args);
Error errorfv(std::string_view format, std::initializer_list<FormatArg> args);

namespace detail {
inline FormatArg toArg(const Error& e) { return e; }
inline FormatArg toArg(std::string_view s) { return s; }
inline FormatArg toArg(const std::string& s) { return std::string_view(s); }
inline FormatArg toArg(const char* s) { return std::string_view(s); }
inline FormatArg toArg(bool b) { return b; }
inline FormatArg toArg(double d) { return d; }
template <class T>
  requires std::is_integral_v<T>
FormatArg toArg(T v) {
  if constexpr (std::is_signed_v<T>) return static_cast<std::int64_t>(v);
  else return static_cast<std::uint64_t>(v);
}
}  // namespace detail

template <class... A>
std::string sprintf(std::string_view format, const A&... args) {
  return formatv(format, {detail::toArg(args)...});
}
template <class... A>
Error errorf(std::string_view format, const A&... args) {
  return errorfv(format, {detail::toArg(args)...});
}

}  // namespace skid
