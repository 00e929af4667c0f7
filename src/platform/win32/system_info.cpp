// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/system_info.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/env.h"
#include "platform/win32/util.h"

namespace skid::platform {

std::string systemName() {
  // GetVersionEx answers what the manifest claims; ntdll's RtlGetVersion
  // tells the truth.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto get = ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                   : nullptr;
  if (!get || get(&info) != 0) return "Windows";
  std::string name = "Windows " + std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) +
                     "." + std::to_string(info.dwBuildNumber);
  if (ntdll && GetProcAddress(ntdll, "wine_get_version")) name += " (Wine)";
  return name;
}

std::string homeFolder() { return getEnv("USERPROFILE"); }

const char* homeSymbol() { return "%USERPROFILE%"; }

std::string userName() { return getEnv("USERNAME"); }

std::string programFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    if (n < path.size()) return win::narrow(std::wstring_view(path.data(), n));
    path.resize(path.size() * 2);
  }
}

Error openFolder(const std::string& folder) {
  std::wstring wide = win::widen(folder);
  auto rc = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (rc <= 32) return errorf("couldn't open the folder: ShellExecute failed (%d)", static_cast<int>(rc));
  return {};
}

}  // namespace skid::platform
