// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/utf8.h"

namespace skid {

bool decodeRune(std::string_view s, char32_t& rune, std::size_t& size) {
  if (s.empty()) {
    size = 0;
    return false;
  }
  size = 1;
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  if (c < 0x80) {
    rune = c;
    return true;
  }
  std::size_t n;
  char32_t r, min;
  if ((c & 0xE0) == 0xC0) n = 2, r = c & 0x1F, min = 0x80;
  else if ((c & 0xF0) == 0xE0) n = 3, r = c & 0x0F, min = 0x800;
  else if ((c & 0xF8) == 0xF0) n = 4, r = c & 0x07, min = 0x10000;
  else return false;
  if (s.size() < n) return false;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return false;
    r = (r << 6) | (b(i) & 0x3F);
  }
  if (r < min || r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) return false;
  rune = r;
  size = n;
  return true;
}

void appendRune(std::string& out, char32_t r) {
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | (r >> 6));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | (r >> 12));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (r >> 18));
    out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

}  // namespace skid
