// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/ui_queue.h"

namespace skid::shell::win32 {
namespace {

constexpr const wchar_t* kClassName = L"SkidLauncherUiQueue";

// One message number for the whole process: "run what is queued".
UINT queueMessage() {
  static const UINT message = RegisterWindowMessageW(L"SkidLauncher.RunQueued");
  return message;
}

}  // namespace

UiQueue::UiQueue() : uiThread_(std::this_thread::get_id()) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // fails harmlessly when a second queue registers it again
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

UiQueue::~UiQueue() {
  // Off the UI thread the window can't be destroyed; it goes with its thread,
  // and close() has already cut it loose from this object.
  if (onUiThread()) {
    close();
    if (window_) DestroyWindow(window_);
  }
}

void UiQueue::dispatch(std::function<void()> fn) {
  if (onUiThread()) {
    if (!closed_) fn();
    return;
  }
  {
    std::lock_guard lock(mu_);
    if (closed_ || !window_) return;
    queue_.push_back(std::move(fn));
  }
  // One message per function: the loop may drain several at once, and then
  // finds nothing queued for the later messages.
  PostMessageW(window_, queueMessage(), 0, 0);
}

void UiQueue::close() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    dropped.swap(queue_);
  }
  // Messages still on their way find no queue behind the window.
  if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  // Destroyed outside the lock: a queued function may own things whose
  // destructors dispatch.
}

bool UiQueue::closed() const {
  std::lock_guard lock(mu_);
  return closed_;
}

void UiQueue::runQueued() {
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard lock(mu_);
      if (closed_ || queue_.empty()) return;
      fn = std::move(queue_.front());
      queue_.pop_front();
    }
    fn();
  }
}

LRESULT CALLBACK UiQueue::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == queueMessage()) {
    if (auto* q = reinterpret_cast<UiQueue*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) q->runQueued();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

int runMessageLoop() {
  MSG msg;
  for (;;) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);
    if (got == -1) return 1;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace skid::shell::win32
