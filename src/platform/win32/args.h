// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Splitting a Windows command line the way Windows programs do.
#include <string>
#include <vector>

namespace skid::platform::win {

// The arguments of `commandLine` after the program path, as UTF-8, split by
// CommandLineToArgvW's rules (quotes, backslashes before quotes).
std::vector<std::string> commandLineArgs(const std::wstring& commandLine);

}  // namespace skid::platform::win
