#include "shell/win32/args.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/util.h"

namespace skid::shell::win32 {

std::vector<std::string> commandLineArgs(const std::wstring& commandLine) {
  std::vector<std::string> args;
  // An empty line would make CommandLineToArgvW report this program's path.
  if (commandLine.find_first_not_of(L" \t") == std::wstring::npos) return args;
  int n = 0;
  wchar_t** argv = CommandLineToArgvW(commandLine.c_str(), &n);
  if (!argv) return args;
  for (int i = 1; i < n; ++i) args.push_back(platform::win::narrow(argv[i]));
  LocalFree(argv);
  return args;
}

std::vector<std::string> processArgs() { return commandLineArgs(GetCommandLineW()); }

}  // namespace skid::shell::win32
