// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/ignore.h"

#include <string>

#include "base/startup_log.h"

namespace skid {

void ignore(const Error& err, std::string_view why) {
  if (!err) return;
  startup_log::write(std::string(why) + " (ignored): " + err.text());
}

}  // namespace skid
