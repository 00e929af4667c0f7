// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Work for the UI thread: any thread queues a function, the UI thread's
// message loop runs the queued functions in the order they were queued.
#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace skid::shell::win32 {

class UiQueue {
 public:
  // Made on the UI thread: it owns a message-only window of that thread.
  UiQueue();
  ~UiQueue();
  UiQueue(const UiQueue&) = delete;
  UiQueue& operator=(const UiQueue&) = delete;

  // Runs fn on the UI thread: at once when called there, otherwise from its
  // message loop. Functions queued after close() are dropped.
  void dispatch(std::function<void()> fn);
  // Stops taking work; whatever is queued is dropped. UI thread; called
  // before the loop ends, so that a queue that outlives its thread is inert.
  void close();
  // True once close() was called: the window's run is over. Any thread.
  bool closed() const;

  bool onUiThread() const { return std::this_thread::get_id() == uiThread_; }

 private:
  static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
  void runQueued();

  std::thread::id uiThread_;
  HWND window_ = nullptr;
  mutable std::mutex mu_;
  std::deque<std::function<void()>> queue_;
  bool closed_ = false;
};

// The UI thread's message loop: returns the exit code of PostQuitMessage.
int runMessageLoop();

}  // namespace skid::shell::win32
