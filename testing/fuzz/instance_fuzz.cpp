// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target for the message a second start hands to the running
// launcher (one JSON line: args and workDir).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/instance_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  line = line.substr(0, line.find('\n'));  // as the listener reads it
  skid::platform::detail::parseSecondStart(line);
  return 0;
}
