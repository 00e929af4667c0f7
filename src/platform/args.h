// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's command line.
//
//   programArgs(argc, argv)  the arguments after the program's path, as UTF-8
#include <string>
#include <vector>

namespace skid::platform {

// This program's arguments after its path, as UTF-8. On Windows they are
// read from the process's own command line, since argv is in the ANSI code
// page and loses letters outside it (a folder name in a launch link).
std::vector<std::string> programArgs(int argc, char** argv);

}  // namespace skid::platform
