// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <windows.h>

#include "platform/process_setup.h"

namespace skid::platform {

namespace {

// The system's own version: RtlGetVersion tells the truth whatever the
// manifest claims (GetVersionEx answers what the manifest lets it).
bool olderThanWindows10(DWORD& major, DWORD& minor) {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto get = ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                   : nullptr;
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!get || get(&info) != 0) return false;  // can't tell: go on
  major = info.dwMajorVersion;
  minor = info.dwMinorVersion;
  return major < 10;
}

}  // namespace

Error prepareProcess() {
  // Looked up, as Windows 7 has it only with an update: imported, the
  // program wouldn't load there to say that it needs Windows 10.
  using SetDirsFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  if (auto setDirs = kernel32 ? reinterpret_cast<SetDirsFn>(
                                    reinterpret_cast<void*>(GetProcAddress(kernel32, "SetDefaultDllDirectories")))
                              : nullptr)
    setDirs(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  DWORD major = 0, minor = 0;
  if (olderThanWindows10(major, minor))
    return errorf("the launcher needs Windows 10 or later; this is Windows %d.%d", static_cast<int>(major),
                  static_cast<int>(minor));
  return {};
}

}  // namespace skid::platform
