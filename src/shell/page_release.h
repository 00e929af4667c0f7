// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Releasing the page while the window is out of sight. A launcher kept open
// beside the game holds a whole browser engine for a window nobody looks at;
// once the window has been minimized (or hidden) for a while and the page
// says nothing is in flight, the backend lets the page go (the WebKitGTK
// view is destroyed, the WebView2 view suspended) and brings it back when
// the window shows again.
//
//   PageRelease::minimized(yes, now)  the window went out of sight / came back
//   PageRelease::releasable(yes)      the page's own word: nothing in flight
//   PageRelease::due()                when to release, or none while it must stay
//   PageRelease::released(yes)        the backend let the page go / brought it back
//   releaseDelay()                    how long out of sight before the release
//   withPageSignals(call, onReleasable)  answers the page's "Releasable" call
//                                     itself and hands every other call on
#include <chrono>
#include <functional>
#include <optional>

#include "shell/shell.h"

namespace skid::shell {

// 10 seconds; a development build's tests may shorten it with
// SKID_RELEASE_AFTER_MS.
std::chrono::milliseconds releaseDelay();

// The bookkeeping of when to release, kept apart from any toolkit. Touched on
// the UI thread only.
class PageRelease {
 public:
  using Clock = std::chrono::steady_clock;

  explicit PageRelease(std::chrono::milliseconds delay) : delay_(delay) {}

  void minimized(bool yes, Clock::time_point now);
  // A page that has not spoken yet is not releasable; a backend that makes
  // a new page after a release says so for it (the old page's word went
  // with it).
  void releasable(bool yes) { releasable_ = yes; }
  void released(bool yes);
  bool isReleased() const { return released_; }
  bool isMinimized() const { return minimizedSince_.has_value(); }

  // When the page may go: out of sight for the delay, releasable and not
  // released already; none otherwise.
  std::optional<Clock::time_point> due() const;

 private:
  std::chrono::milliseconds delay_;
  std::optional<Clock::time_point> minimizedSince_;
  bool releasable_ = false;
  bool released_ = false;
};

// The page's own call "Releasable" [true|false] is the shell's business, not
// a bound operation: it goes to onReleasable (on the calling thread) and is
// answered with null. Any other call goes to `call` unchanged.
CallHandler withPageSignals(CallHandler call, std::function<void(bool)> onReleasable);

}  // namespace skid::shell
