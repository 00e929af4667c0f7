// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target for the installer's output lines ("progress F label",
// "error message"), each line of the input in turn.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "local/installer.h"
#include "local/installer_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (;;) {
    const std::size_t nl = rest.find('\n');
    const auto line = skid::local::parseInstallLine(rest.substr(0, nl));
    if (!line.counts && (!line.label.empty() || !line.message.empty())) __builtin_trap();
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return 0;
}
