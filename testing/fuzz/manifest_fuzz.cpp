// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target for the game's manifest rows ("sum size path|path...").
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "local/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto entries = skid::local::parseManifest(text);
  if (entries)
    for (const auto& entry : *entries)
      if (entry.empty()) __builtin_trap();  // every entry has a representative
  // The Windows variant rewrites the same rows; it must read back.
  const std::string windows = skid::local::windowsManifest(text);
  if (entries && !skid::local::parseManifest(windows)) __builtin_trap();
  return 0;
}
