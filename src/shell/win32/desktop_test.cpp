// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/desktop.h"

#include <gtest/gtest.h>

#include "platform/win32/util.h"

namespace skid::shell::win32 {
namespace {

// Pins down which strings may go to the system and that clipboard text survives a round trip. Two
// tables feed the address checks with accepted and refused samples, another test fixes the exact
// error for a refused address, and the last one uses the real clipboard, replacing whatever it
// held.
TEST(WebAddress, OnlyHttpAndHttpsReachTheSystem) {
  struct Case {
    const char* url;
    bool want;
  } cases[] = {
      {"https://skid.example.com/events/4", true},
      {"HTTP://127.0.0.1:8080/callback?code=x&state=y", true},
      {"https://", false},
      {"https:///etc", false},
      {"file:///C:/Windows/System32/calc.exe", false},
      {"C:\\Windows\\System32\\calc.exe", false},
      {"skid://launch?event=4", false},
      {"javascript:alert(1)", false},
      {"ms-settings:privacy", false},
      {"https://a.example\" --new-window", false},
      {"https://a.example\n", false},
      {"https://a.example b", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isWebAddress(c.url), c.want) << c.url;
}

TEST(WebAddress, OnlySteamsFileCheckOfOneGameReachesSteam) {
  struct Case {
    const char* url;
    bool want;
  } cases[] = {
      {"steam://validate/480", true},
      {"steam://validate/", false},
      {"steam://validate/480/", false},
      {"steam://validate/48a", false},
      {"steam://validate/480 -shutdown", false},
      {"steam://run/480", false},
      {"STEAM://validate/480", false},
      {"steam://validate/12345678901", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSteamValidateAddress(c.url), c.want) << c.url;
}

TEST(WebAddress, OtherAddressesAreRefusedWithoutStartingAnything) {
  Error err = openWebAddress("file:///C:/Windows/System32/calc.exe");
  ASSERT_TRUE(err);
  EXPECT_EQ(err.text(), "won't open \"file:///C:/Windows/System32/calc.exe\": only web addresses open in the browser");
}

TEST(Clipboard, HoldsTheTextAsUnicode) {
  // Plain ASCII, characters beyond it with one that needs a surrogate pair, and empty text, which
  // still has to put data on the clipboard.
  for (std::string text : {"launch code 12345", "Ünïcödé 日本 🏎", ""}) {
    SCOPED_TRACE(text);
    ASSERT_FALSE(setClipboardText(nullptr, text));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    std::string got = data ? platform::win::narrow(static_cast<const wchar_t*>(GlobalLock(data))) : "<none>";
    if (data) GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(got, text);
  }
}

}  // namespace
}  // namespace skid::shell::win32
