// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Cancellation and deadlines shared by every long operation, modelled on Go's
// context: a Context is a cheap handle; a derived one ends when its parent
// does, when its cancel function is called, or when its deadline passes.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "base/error.h"

namespace skid {

// Sentinels: the error of a cancelled context and of one past its deadline.
extern const Error ErrCanceled;          // "context canceled"
extern const Error ErrDeadlineExceeded;  // "context deadline exceeded"
bool isCanceled(const Error& err);
bool isDeadline(const Error& err);

namespace detail {
struct ContextState;
}

using Clock = std::chrono::steady_clock;
// Ends a context; safe from any thread, any number of times.
using CancelFunc = std::function<void()>;
// Takes back an onDone callback; true when it was taken back before it ran.
using StopFunc = std::function<bool()>;

class Context {
 public:
  // The root context: never done.
  Context();
  static Context Background() { return Context(); }

  bool done() const;
  // No error while running; ErrCanceled or ErrDeadlineExceeded once done.
  Error err() const;
  // Blocks until the context is done or the time has passed; returns done().
  bool waitFor(Clock::duration timeout) const;
  void wait() const;
  std::optional<Clock::time_point> deadline() const;

  // Runs fn once when the context ends (at once, on this thread, when it has
  // already ended). fn runs on the thread that ends the context, so it must
  // be quick: kill a child, abort a transfer, signal a condition.
  StopFunc onDone(std::function<void()> fn) const;

 private:
  friend std::pair<Context, CancelFunc> WithDeadline(const Context&, Clock::time_point);
  friend std::pair<Context, CancelFunc> WithCancel(const Context&);
  explicit Context(std::shared_ptr<detail::ContextState> s) : s_(std::move(s)) {}
  std::shared_ptr<detail::ContextState> s_;  // null for the root
};

std::pair<Context, CancelFunc> WithCancel(const Context& parent);
std::pair<Context, CancelFunc> WithDeadline(const Context& parent, Clock::time_point when);
std::pair<Context, CancelFunc> WithTimeout(const Context& parent, Clock::duration limit);

}  // namespace skid
