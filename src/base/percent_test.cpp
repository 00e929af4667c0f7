// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/percent.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace skid {
namespace {

TEST(PercentEncode, Table) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"/?#&=+%:@", "%2F%3F%23%26%3D%2B%25%3A%40"},
      {"\"'\\", "%22%27%5C"},
      {"\r\n", "%0D%0A"},
      {std::string("\0x", 2), "%00x"},
      {"Åsa", "%C3%85sa"},
      {"\xFF", "%FF"},
  };
  for (const auto& [in, want] : cases) {
    EXPECT_EQ(percentEncode(in), want) << in;
    EXPECT_EQ(percentDecode(want), in) << "decoded again: " << want;
  }
}

}  // namespace
}  // namespace skid
