// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/crash.h"

#include <windows.h>
// dbghelp.h needs windows.h first.
#include <dbghelp.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/util.h"

namespace skid::platform {

namespace {

// Filled before the filter is installed; the filter only reads it.
std::wstring dataFolder;

using MiniDumpWriteDumpFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// Keeps the newest kCrashDumpsKept dumps; their names sort by time.
void pruneDumps() {
  // The names are gathered first and the files deleted only after the search is closed. When
  // nothing matches, FindFirstFileW gives no handle, so there is nothing to close.
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  std::wstring pattern = dataFolder + L"\\crash-*.dmp";
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do names.push_back(found.cFileName);
  while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  // Adding to i avoids subtracting from the unsigned size, which would wrap round when fewer dumps
  // exist than are kept. With 5 names and a limit of 3, i takes 0 and 1: the two oldest go.
  for (size_t i = 0; i + kCrashDumpsKept < names.size(); ++i) DeleteFileW((dataFolder + L"\\" + names[i]).c_str());
}

void writeNote(const std::wstring& dump) {
  std::string utf8 = win::narrow(dump) + "\r\n";
  HANDLE f = CreateFileW((dataFolder + L"\\" + win::widen(kCrashNote)).c_str(), GENERIC_WRITE, 0, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  CloseHandle(f);
}

// Runs on the thread that crashed. Each failure before a complete dump returns
// EXCEPTION_CONTINUE_SEARCH, which leaves the crash to Windows' usual handling.
LONG WINAPI onCrash(EXCEPTION_POINTERS* info) {
  // Loaded now, from the system folder only: nothing of it runs unless
  // the launcher crashes.
  HMODULE dbghelp = LoadLibraryExW(L"dbghelp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  auto writeDump = dbghelp ? reinterpret_cast<MiniDumpWriteDumpFn>(
                                 reinterpret_cast<void*>(GetProcAddress(dbghelp, "MiniDumpWriteDump")))
                           : nullptr;
  if (!writeDump) return EXCEPTION_CONTINUE_SEARCH;
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t name[64];
  // Zero-padded from year down to second, so that pruneDumps can sort by name: 5 March 2024,
  // 07:08:09 gives crash-20240305-070809.dmp.
  swprintf(name, 64, L"crash-%04u%02u%02u-%02u%02u%02u.dmp", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
           t.wSecond);
  std::wstring dump = dataFolder + L"\\" + name;
  HANDLE file = CreateFileW(dump.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return EXCEPTION_CONTINUE_SEARCH;
  // FALSE says that info points into this process's own memory, not that of another one being
  // dumped.
  MINIDUMP_EXCEPTION_INFORMATION exception{GetCurrentThreadId(), info, FALSE};
  BOOL ok = writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &exception, nullptr, nullptr);
  CloseHandle(file);
  if (!ok) {
    // A failed dump leaves no partial file behind to count among those kept.
    DeleteFileW(dump.c_str());
    return EXCEPTION_CONTINUE_SEARCH;
  }
  // Only after the new dump is complete, so a failed one costs no older dump and leaves the
  // earlier note as it was.
  pruneDumps();
  writeNote(dump);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void installCrashHandler(const std::string& dataDir, const std::string& /*logPath*/) {
  // Without a folder no filter is installed, and crashes keep their default handling.
  if (dataDir.empty()) return;
  dataFolder = win::widen(dataDir);
  SetUnhandledExceptionFilter(onCrash);
}

void crashNow() {
  // volatile keeps the compiler from dropping the write, whose access violation is what reaches
  // onCrash.
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  std::abort();
}

}  // namespace skid::platform
