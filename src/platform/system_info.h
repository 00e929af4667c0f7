// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a support report says of the machine, and what it must keep out.
//
//   systemName()   the system and its version, one line
//   homeFolder()   the user's home folder ("" when unknown)
//   homeSymbol()   how a report writes the home folder: "~" or "%USERPROFILE%"
//   userName()     the user's login name ("" when unknown)
//   openFolder(p)  shows a folder in the file manager, without waiting
//   programFile()  this program's own file ("" when unknown)
#include <string>

#include "base/error.h"

namespace skid::platform {

std::string systemName();
std::string homeFolder();
const char* homeSymbol();
std::string userName();
Error openFolder(const std::string& folder);
std::string programFile();

}  // namespace skid::platform
