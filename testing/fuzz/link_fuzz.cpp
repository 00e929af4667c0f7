// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target for launch links (skid://launch?event=N).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "local/link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto event = skid::local::LinkEvent(text);
  if (event && *event < 0) __builtin_trap();
  return 0;
}
