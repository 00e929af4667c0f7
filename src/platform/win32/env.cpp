// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/env.h"
#include "platform/win32/util.h"

namespace skid::platform {

// From the process's own UTF-16 environment block. The C runtime's
// _wgetenv would do under a wide main only: under a narrow one msvcrt builds
// its wide copy from the ANSI environment, and letters outside the code
// page ("C:\Users\Łukasz" on a Western system) come back as "?".
std::string getEnv(const char* name) {
  std::wstring wide = win::widen(name);
  for (DWORD size = 256;;) {
    std::wstring value(size, L'\0');
    SetLastError(ERROR_SUCCESS);
    DWORD n = GetEnvironmentVariableW(wide.c_str(), value.data(), size);
    if (n == 0) return {};  // unset, or set but empty
    if (n < size) {
      value.resize(n);
      return win::narrow(value);
    }
    size = n;  // too small: n is the size needed, with its terminator
  }
}

}  // namespace skid::platform
