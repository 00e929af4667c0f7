// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/front_owner.h"

namespace skid::shell::win32 {

FrontOwner::FrontOwner() {
  // A tool window of no size: no taskbar button, nothing to see.
  window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (!window_) return;
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  SetForegroundWindow(window_);  // granted or not, the topmost owner carries the dialog up
}

FrontOwner::~FrontOwner() {
  if (window_) DestroyWindow(window_);
}

}  // namespace skid::shell::win32
