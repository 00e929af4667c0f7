// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// An owner for the dialogs the launcher shows without a window of its own
// (the browser standing in for the window): an invisible topmost window of
// ours. Windows keeps owned windows above their owner, so the dialog opens
// in front of the browser the player is using, where an ownerless one may
// open behind it (Windows refuses the foreground to a program in the back).
#include <windows.h>

namespace skid::shell::win32 {

class FrontOwner {
 public:
  // Made on the thread that shows the dialog; null when it can't be made
  // (the dialog then opens ownerless, as before).
  FrontOwner();
  ~FrontOwner();
  FrontOwner(const FrontOwner&) = delete;
  FrontOwner& operator=(const FrontOwner&) = delete;

  HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
};

}  // namespace skid::shell::win32
