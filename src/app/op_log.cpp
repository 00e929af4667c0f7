// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/op_log.h"

#include <cstdio>

namespace skid {

std::string endLine(const std::string& name, std::chrono::steady_clock::duration took, const std::string& result) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", std::chrono::duration<double>(took).count());
  return name + " ended after " + seconds + " s: " + result;
}

}  // namespace skid
