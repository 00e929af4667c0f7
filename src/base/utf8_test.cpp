// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace skid {
namespace {

TEST(UTF8, DecodesOneRuneOrRefusesOneByte) {
  const struct {
    std::string_view text;
    bool ok;
    char32_t rune;
    std::size_t size;
  } cases[] = {
      {"A", true, 'A', 1},
      {"é!", true, 0xE9, 2},
      {"€", true, 0x20AC, 3},
      {"\U0001F600", true, 0x1F600, 4},
      {"\U0010FFFF", true, 0x10FFFF, 4},
      {"\xc0\x80", false, 0, 1},          // overlong NUL
      {"\xe0\x80\x80", false, 0, 1},      // overlong three-byte form
      {"\xed\xa0\x80", false, 0, 1},      // a surrogate
      {"\xf4\x90\x80\x80", false, 0, 1},  // beyond U+10FFFF
      {"\xf8\x88\x80\x80", false, 0, 1},  // no such lead byte
      {"\xe2\x82", false, 0, 1},          // truncated
      {"\xe2(\xac", false, 0, 1},         // a continuation missing
      {"\x80", false, 0, 1},              // a lone continuation
      {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    char32_t rune = 0;
    std::size_t size = 99;
    EXPECT_EQ(decodeRune(c.text, rune, size), c.ok) << ::testing::PrintToString(std::string(c.text));
    EXPECT_EQ(size, c.size) << ::testing::PrintToString(std::string(c.text));
    if (c.ok) {
      EXPECT_EQ(rune, c.rune);
      std::string back;
      appendRune(back, rune);
      EXPECT_EQ(back, c.text.substr(0, c.size));
    }
  }
}

}  // namespace
}  // namespace skid
