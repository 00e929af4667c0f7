// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "build_info.h"

#include <cstdlib>

#include "build_constants.h"
#include "platform/env.h"

namespace skid {

const std::string& version() {
  static const std::string v = build::version;
  return v;
}

bool devBuild() { return build::developmentBuild; }

std::string devEnv(const char* name, const std::string& builtIn) {
  if (!devBuild()) return builtIn;
  std::string value = platform::getEnv(name);
  return !value.empty() ? value : builtIn;
}

}  // namespace skid
