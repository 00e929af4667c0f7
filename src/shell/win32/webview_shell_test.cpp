// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/webview_shell.h"

#include <atomic>

#include <gtest/gtest.h>

#include "shell/win32/broken_runtime_test_support.h"

namespace skid::shell::win32 {
namespace {

// Without a working runtime (as under Wine) the window opens, the view
// can't be made, and run ends with the reason instead of waiting for a
// window nobody can use; the start-up hook never runs.
TEST(WebViewShell, EndsWithTheReasonWhenTheRuntimeWontStart) {
  const auto broken = testing::brokenRuntime();
  ASSERT_TRUE(broken);

  std::atomic<bool> started = false;
  Options options;
  options.title = "Skid LAN CE Launcher";
  options.width = 960;
  options.height = 600;
  options.minWidth = 880;
  options.minHeight = 600;
  options.onStartup = [&](std::shared_ptr<Window>) { started = true; };
  Error err = run(options, broken->runtime);
  ASSERT_TRUE(err);
  EXPECT_NE(err.text().find("couldn't load the WebView2 Runtime"), std::string::npos) << err.text();
  EXPECT_FALSE(started);

  // A second run in the same process registers the window class afresh.
  err = run(options, broken->runtime);
  ASSERT_TRUE(err);
  EXPECT_NE(err.text().find("couldn't load the WebView2 Runtime"), std::string::npos) << err.text();
}

}  // namespace
}  // namespace skid::shell::win32
