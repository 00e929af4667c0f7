// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/win32/args.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/args.h"
#include "platform/win32/util.h"

namespace skid::platform {
namespace win {

std::vector<std::string> commandLineArgs(const std::wstring& commandLine) {
  std::vector<std::string> args;
  // An empty line would make CommandLineToArgvW report this program's path.
  if (commandLine.find_first_not_of(L" \t") == std::wstring::npos) return args;
  int n = 0;
  wchar_t** argv = CommandLineToArgvW(commandLine.c_str(), &n);
  if (!argv) return args;
  for (int i = 1; i < n; ++i) args.push_back(narrow(argv[i]));
  LocalFree(argv);
  return args;
}

}  // namespace win

// argv is in the ANSI code page; the command line itself is UTF-16.
std::vector<std::string> programArgs(int, char**) { return win::commandLineArgs(GetCommandLineW()); }

}  // namespace skid::platform
