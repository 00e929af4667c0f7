#pragma once
// This start's command-line arguments as UTF-8, read the way Windows
// programs read them.
#include <string>
#include <vector>

namespace skid::shell::win32 {

// The arguments of `commandLine` after the program path, split by
// CommandLineToArgvW's rules (quotes, backslashes before quotes).
std::vector<std::string> commandLineArgs(const std::wstring& commandLine);

// The same for this process (GetCommandLineW).
std::vector<std::string> processArgs();

}  // namespace skid::shell::win32
