// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/support.h"

#include <gtest/gtest.h>

namespace skid {
namespace {

TEST(SupportReport, ScrubPaths) {
  struct Case {
    const char* name;
    const char* text;
    const char* home;
    const char* symbol;
    const char* user;
    bool windows;
    const char* want;
  } cases[] = {
      {"home at the start", "/home/ann/.steam/steam/Skid", "/home/ann", "~", "ann", false, "~/.steam/steam/Skid"},
      {"home inside a line", "starting Skid: /home/ann/x.exe (2 argument(s))", "/home/ann/", "~", "ann", false,
       "starting Skid: ~/x.exe (2 argument(s))"},
      {"a longer name is another folder", "/home/anna/x", "/home/ann", "~", "ann", false, "/home/anna/x"},
      {"the name elsewhere as a folder", "/media/ann/disk", "/home/ann", "~", "ann", false, "/media/<user>/disk"},
      {"the name as a word stays", "Ann played; ann's car", "/home/ann", "~", "ann", false, "Ann played; ann's car"},
      {"a home folder named apart from the user", "/srv/players/p1/x and /mnt/p1", "/srv/players/p1", "~", "root",
       false, "~/x and /mnt/<user>"},
      {"windows: either case and slash", "C:/users/Ann/AppData and C:\\Users\\ann\\x", "C:\\Users\\Ann",
       "%USERPROFILE%", "Ann", true, "%USERPROFILE%/AppData and %USERPROFILE%\\x"},
      {"windows: the name on another drive", "D:\\Ann\\Games", "C:\\Users\\Ann", "%USERPROFILE%", "Ann", true,
       "D:\\<user>\\Games"},
      {"linux is case-sensitive", "/HOME/ANN/x", "/home/ann", "~", "ann", false, "/HOME/ANN/x"},
      {"no home known", "/home/ann/x", "", "~", "", false, "/home/ann/x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(scrubPaths(c.text, c.home, c.symbol, c.user, c.windows), c.want) << c.name;
}

}  // namespace
}  // namespace skid
