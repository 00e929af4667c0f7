// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The launcher's command line: its options and the launch links.
#include <string>
#include <vector>

#include "shell/run.h"

namespace skid {

struct CommandLine {
  shell::Backend backend = shell::Backend::Desktop;
  std::vector<std::string> args;  // for platformSetup: the links, and anything else given
  // "--test-crash": the crash tests' switch, which only a development build
  // obeys (the process entry checks that).
  bool testCrash = false;
};

// Reads the arguments after the program's path. Options count only before
// the first "skid:" argument: the system passes a link as it found it, so
// whatever follows it is the link's data (a "--browser" that an unencoded
// link smuggled in too), never an option.
CommandLine readCommandLine(const std::vector<std::string>& args);

}  // namespace skid
