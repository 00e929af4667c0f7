// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Helpers of the Windows implementation: UTF-8 ⇄ UTF-16 and Windows errors.
#include <windows.h>

#include <string>
#include <string_view>

#include "base/error.h"

namespace skid::platform::win {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The error of a failed Windows call, "CreateProcess C:\x.exe: Access is denied.",
// as a SystemError whose code carries the Windows error number.
Error winError(std::string op, std::string path, DWORD code);
// An error whose text is the system's message for code alone (base/error.h).
Error windowsMessage(DWORD code);
inline Error lastError(std::string op, std::string path = "") {
  return winError(std::move(op), std::move(path), GetLastError());
}

// Closes a handle when it goes out of scope.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(Handle&& o) noexcept : h_(o.release()) {}
  Handle& operator=(Handle&& o) noexcept {
    reset(o.release());
    return *this;
  }
  ~Handle() { reset(); }
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ && h_ != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  void reset(HANDLE h = nullptr) {
    if (*this) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

}  // namespace skid::platform::win
