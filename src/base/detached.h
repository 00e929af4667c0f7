// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Work on a thread of its own that nobody waits for: a connection, a call
// from the page, a transfer left to end alone.
#include <functional>

namespace skid {

// Runs fn on a new thread and returns at once; throws std::system_error
// when no thread can be made, as std::thread does. On Windows the thread is
// the system's own: the MinGW runtime's detached threads can be lost, or
// run with their state already freed, when detach meets the thread's end.
void runDetached(std::function<void()> fn);

}  // namespace skid
