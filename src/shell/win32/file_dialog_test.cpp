// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/file_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <iostream>

namespace skid::shell::win32 {
namespace {

TEST(FileFilter, BuiltFromNameAndPattern) {
  struct Case {
    const char* name;
    const char* pattern;
    const wchar_t* wantName;
    const wchar_t* wantSpec;
  } cases[] = {
      {"Disc images", "*.iso", L"Disc images (*.iso)", L"*.iso"},
      {"Disc images", "*.iso; *.cue;;*.BIN ", L"Disc images (*.iso;*.cue;*.BIN)", L"*.iso;*.cue;*.BIN"},
      {"Anything", "", L"Anything (*.*)", L"*.*"},
      {"Anything", " ; ", L"Anything (*.*)", L"*.*"},
      {"", "*.iso", L"*.iso", L"*.iso"},
      {"Abbilder \xc3\xa4", "*.iso", L"Abbilder \u00e4 (*.iso)", L"*.iso"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.pattern);
    FileFilter f = fileFilter(c.name, c.pattern);
    EXPECT_EQ(f.name, c.wantName);
    EXPECT_EQ(f.spec, c.wantSpec);
  }
}

// The browser shell's dialogs: Windows's own, with the title asked for,
// from a thread in another apartment; closing it is a cancel.
TEST(FileDialogAlone, ComesUpFromAnyThreadAndCancels) {
  auto shown = std::async(std::launch::async, [] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // a call's thread, as the browser shell's
    auto r = showFileDialogAlone(DialogRequest{"Choose your Skid folder", true, {}});
    CoUninitialize();
    return r;
  });
  HWND dialog = nullptr;
  for (int i = 0; i < 400 && !dialog; ++i) {
    dialog = FindWindowW(nullptr, L"Choose your Skid folder");
    if (!dialog) Sleep(25);
  }
  // A dialog's wait can't be ended from here: stop rather than hang.
  if (!dialog) {
    std::cerr << "the folder dialog never came up" << std::endl;
    std::_Exit(1);
  }
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  if (shown.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    std::cerr << "the folder dialog didn't close" << std::endl;
    std::_Exit(1);
  }
  auto chosen = shown.get();
  ASSERT_TRUE(chosen) << chosen.error().text();
  EXPECT_EQ(*chosen, "");
}

}  // namespace
}  // namespace skid::shell::win32
