// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/link.h"

#include <gtest/gtest.h>

namespace skid::local {
namespace {

// Feeds LinkEvent one text per row and checks two answers apart: whether the text is a launch
// link, and which Event it names. The rows fall into links with a usable number, links that are
// accepted but yield 0, and texts that are rejected. The difference matters because a link with a
// bad number is still a launch link, while a rejected text must give no value at all.
TEST(LinkEvent, AcceptsOnlyLaunchLinks) {
  struct Case {
    const char* text;
    // Needed beside event, because 0 alone can't tell a link without a usable number from a text
    // that is no link.
    bool accepted;
    std::int64_t event;
  } cases[] = {
      {"skid://launch?event=42", true, 42},
      {"SKID://launch/?event=42", true, 42},
      {"skid://launch/some/path?event=42#frag", true, 42},
      {"skid://launch?event=7&event=9", true, 7},
      {"skid://launch?x=1&event=%2B7", true, 7},
      {"skid://launch?event=-0", true, 0},
      {"skid://launch?event=9223372036854775807", true, INT64_MAX},
      // Accepted, but naming no usable Event.
      {"skid://launch", true, 0},
      {"skid://launch?event=", true, 0},
      {"skid://launch?event=abc", true, 0},
      {"skid://launch?event=-5", true, 0},
      {"skid://launch?event=9223372036854775808", true, 0},
      {"skid://launch?event=+7", true, 0},      // "+" is a space in a query
      {"skid://launch?event=4%zz2", true, 0},   // a pair that doesn't decode is skipped
      {"skid://launch?event=7;x=1", true, 0},   // so is one holding ";"
      {"skid://launch?event=%zz&event=3", true, 3},
      {"skid://launch?event=0x10", true, 0},
      {"skid://launch?event=1_000", true, 0},
      {"skid://launch? event=5", true, 0},
      // Not launch links: nothing changes.
      {"skid://Launch?event=42", false, 0},
      {"skid://launch:80?event=42", false, 0},
      {"skid://launch.?event=42", false, 0},
      {"skid:launch?event=42", false, 0},
      {"skid:/launch?event=42", false, 0},
      {"skids://launch?event=42", false, 0},
      {"http://launch?event=42", false, 0},
      {"skid://launch/%zz?event=42", false, 0},
      {"skid://launch?event=4\n2", false, 0},
      {"skid://launch#%zz", false, 0},
      {"skid://%6Caunch?event=42", false, 0},
      {"--browser", false, 0},
      {"", false, 0},
      {"C:\\Games\\Skid", false, 0},
  };
  for (const auto& c : cases) {
    auto event = LinkEvent(c.text);
    EXPECT_EQ(event.has_value(), c.accepted) << c.text;
    // A rejected text counts as 0 here, which is why those rows carry 0 as their event.
    EXPECT_EQ(event.value_or(0), c.event) << c.text;
  }
}

}  // namespace
}  // namespace skid::local
