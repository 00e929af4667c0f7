// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The process's environment.
//
//   getEnv(name)  a variable's value as UTF-8; empty when unset
#include <string>

namespace skid::platform {

// An environment variable's value as UTF-8 (Windows keeps the environment
// in UTF-16; its narrow form would lose letters outside the code page);
// empty when unset.
std::string getEnv(const char* name);

}  // namespace skid::platform
