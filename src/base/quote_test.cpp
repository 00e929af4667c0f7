// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/quote.h"

#include <gtest/gtest.h>

namespace skid {
namespace {

TEST(Quote, MatchesGoStrconvQuote) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"C:\\Games\\Skid", R"("C:\\Games\\Skid")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("nul\0x", 5), R"("nul\x00x")"},
      {"\x7f", R"("\x7f")"},
      {"bad \xff byte", R"("bad \xff byte")"},
      {"\xe2\x82", R"("\xe2\x82")"},            // truncated sequence: each byte escaped
      {"\xc0\xaf", R"("\xc0\xaf")"},            // overlong form
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},        // printable non-ASCII stays
      {"\xc2\x85", R"("\u0085")"},              // C1 control
      {"\xc2\xa0", R"("\u00a0")"},              // no-break space
      {"\xe2\x80\x8b", R"("\u200b")"},          // zero-width space
      {"\xef\xbb\xbf", R"("\ufeff")"},          // byte-order mark
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},  // language tag
      {"\xf0\x9f\x8f\x81", "\"\xf0\x9f\x8f\x81\""},  // emoji stays
  };
  for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.want) << c.want;
}

}  // namespace
}  // namespace skid
