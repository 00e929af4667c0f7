// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared by the download tests: file contents that no two seeds share.
#include <cstddef>
#include <cstdint>
#include <string>

namespace skid::release::testsupport {

// n pseudo-random bytes, the same for the same seed.
inline std::string body(std::size_t n, unsigned seed = 7) {
  std::string s(n, '\0');
  std::uint32_t x = seed;
  for (auto& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

}  // namespace skid::release::testsupport
