// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#ifdef _WIN32
#include "platform/win32/args.h"

#include <gtest/gtest.h>

namespace skid::platform::win {
namespace {

TEST(CommandLineArgs, SplitsLikeWindowsPrograms) {
  struct Case {
    const wchar_t* line;
    std::vector<std::string> want;
  } cases[] = {
      {L"", {}},
      {L"launcher.exe", {}},
      {L"\"C:\\Program Files\\Skid\\launcher.exe\"", {}},
      {L"launcher.exe skid://launch?event=42", {"skid://launch?event=42"}},
      // The shell quotes a link that holds "&" or spaces.
      {L"\"C:\\a b\\launcher.exe\" \"skid://launch?event=7&x=1\" --browser", {"skid://launch?event=7&x=1", "--browser"}},
      {L"launcher.exe \"\" last", {"", "last"}},
      {L"launcher.exe a\\\\\\\"b \"c\\\\\"", {"a\\\"b", "c\\"}},
      {L"launcher.exe C:\\dir\\ \"D:\\x y\\\\\"", {"C:\\dir\\", "D:\\x y\\"}},
      {L"launcher.exe \u00dcbung \u65e5\u672c \U0001F3CE", {"\xc3\x9c" "bung", "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x8f\x8e"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
    EXPECT_EQ(commandLineArgs(c.line), c.want);
  }
}

}  // namespace
}  // namespace skid::platform::win
#endif
