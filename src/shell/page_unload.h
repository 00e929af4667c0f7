// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Unloading the page while the window is out of sight. A launcher kept open
// beside the game holds a whole browser engine for a window nobody looks at;
// once the window has been minimized (or hidden) for a while and the page
// says nothing is in flight, the Window has its backend unload the page (the
// WebKitGTK view is destroyed, the WebView2 view suspended) and restore it
// when the window shows again.
//
//   PageUnload::minimized(yes, now)  the window went out of sight / came back
//   PageUnload::unloadable(yes)      the page's own word: nothing in flight
//   PageUnload::due()                when to unload, or none while it must stay
//   PageUnload::unloaded(yes)        the page was unloaded / restored
//   unloadDelay()                    how long out of sight before the unload
//   withPageSignals(call, onUnloadable)  answers the page's "Unloadable" call
//                                    itself and hands every other call on
#include <chrono>
#include <functional>
#include <optional>

#include "shell/call_handler.h"

namespace skid::shell {

// 10 seconds; a development build's tests may shorten it with
// SKID_UNLOAD_AFTER_MS.
std::chrono::milliseconds unloadDelay();

// The bookkeeping of when to unload, kept apart from any toolkit. Touched on
// the UI thread only.
class PageUnload {
 public:
  using Clock = std::chrono::steady_clock;

  explicit PageUnload(std::chrono::milliseconds delay) : delay_(delay) {}

  void minimized(bool yes, Clock::time_point now);
  // A page that has not spoken yet is not unloadable; a page made afresh
  // (after an unload, a reload or a crash) has to say so for itself.
  void unloadable(bool yes) { unloadable_ = yes; }
  void unloaded(bool yes) { unloaded_ = yes; }
  bool isUnloaded() const { return unloaded_; }
  bool isMinimized() const { return minimizedSince_.has_value(); }

  // When the page may go: out of sight for the delay, unloadable and not
  // unloaded already; none otherwise.
  std::optional<Clock::time_point> due() const;

 private:
  std::chrono::milliseconds delay_;
  std::optional<Clock::time_point> minimizedSince_;
  bool unloadable_ = false;
  bool unloaded_ = false;
};

// The page's own call "Unloadable" [true|false] is the shell's business, not
// a bound operation: it goes to onUnloadable (on the calling thread) and is
// answered with null. Any other call goes to `call` unchanged.
CallHandler withPageSignals(CallHandler call, std::function<void(bool)> onUnloadable);

}  // namespace skid::shell
