// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/com_object.h"

#include <cstring>

namespace skid::shell::win32 {

HRESULT EnvironmentOptions::copy(const std::wstring& s, LPWSTR* out) {
  if (!out) return E_POINTER;
  size_t bytes = (s.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, s.c_str(), bytes);
  return S_OK;
}

}  // namespace skid::shell::win32
