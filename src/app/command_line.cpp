// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "command_line.h"

#include <cctype>

namespace skid {
namespace {

bool isLink(const std::string& arg) {
  static constexpr char scheme[] = "skid:";
  if (arg.size() < sizeof scheme - 1) return false;
  for (size_t i = 0; i + 1 < sizeof scheme; ++i)
    if (std::tolower(static_cast<unsigned char>(arg[i])) != scheme[i]) return false;
  return true;
}

}  // namespace

CommandLine readCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool options = true;
  for (const std::string& arg : args) {
    if (isLink(arg)) options = false;
    if (options && arg == "--browser") line.backend = shell::Backend::Browser;
    else if (options && arg == "--test-crash") line.testCrash = true;
    else line.args.push_back(arg);
  }
  return line;
}

}  // namespace skid
