// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What actually runs when the launcher starts a program on Linux: a Windows
// program through Wine, anything else (a native program, a script) itself.
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"

namespace skid::platform {

struct Invocation {
  std::string program;            // the file to execute
  std::vector<std::string> args;  // its arguments after argv[0]
};

// program and args as given, or, when program's file begins with "MZ", Wine
// (SKID_WINE, else `wine` on the PATH) with program's absolute path in front
// of args. A WineMissing error when that Wine can't be found.
Result<Invocation> invocationFor(const std::filesystem::path& program, const std::vector<std::string>& args);

// The executable file called name in the first folder of PATH that holds
// one; empty when none does.
std::string findOnPath(const std::string& name);

}  // namespace skid::platform
