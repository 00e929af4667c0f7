// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/quote.h"

#include <algorithm>
#include <cstdio>

#include "base/utf8.h"

namespace skid {
namespace {

struct Range {
  char32_t lo, hi;
};

// Runes Go treats as not printable beyond the controls: every space but
// U+0020, the format characters, the separators, private use and the
// non-characters. Unassigned code points are taken as printable.
constexpr Range notPrintable[] = {
    {0x00A0, 0x00A0}, {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C},
    {0x06DD, 0x06DD}, {0x070F, 0x070F}, {0x0890, 0x0891}, {0x08E2, 0x08E2},
    {0x1680, 0x1680}, {0x180E, 0x180E}, {0x2000, 0x200F}, {0x2028, 0x202F},
    {0x205F, 0x2064}, {0x2066, 0x206F}, {0x3000, 0x3000}, {0xD800, 0xF8FF},
    {0xFDD0, 0xFDEF}, {0xFEFF, 0xFEFF}, {0xFFF0, 0xFFFB}, {0xFFFE, 0xFFFF},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}, {0xF0000, 0x10FFFF},
};

bool printable(char32_t r) {
  if (r < 0x20 || (r >= 0x7F && r < 0xA0)) return false;
  if ((r & 0xFFFE) == 0xFFFE) return false;
  auto it = std::upper_bound(std::begin(notPrintable), std::end(notPrintable), r,
                             [](char32_t v, const Range& g) { return v < g.lo; });
  if (it == std::begin(notPrintable)) return true;
  --it;
  return r > it->hi;
}

void appendHex(std::string& out, const char* prefix, unsigned long value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%0*lx", prefix, width, value);
  out += buf;
}

}  // namespace

std::string quote(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    char32_t r;
    size_t size;
    if (!decodeRune(text, r, size)) {
      appendHex(out, "\\x", static_cast<unsigned char>(text[0]), 2);
      text.remove_prefix(1);
      continue;
    }
    switch (r) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      default:
        if (printable(r)) out.append(text.substr(0, size));
        else if (r < 0x20 || r == 0x7F) appendHex(out, "\\x", r, 2);
        else if (r < 0x10000) appendHex(out, "\\u", r, 4);
        else appendHex(out, "\\U", r, 8);
    }
    text.remove_prefix(size);
  }
  out += '"';
  return out;
}

}  // namespace skid
