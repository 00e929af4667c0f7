// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/win32/broken_runtime_test_support.h"

namespace skid::shell::win32 {
namespace {

// A runtime folder whose library is no library: the start fails at once,
// with the file named, and never calls back.
TEST(StartEnvironment, ABrokenRuntimeIsReportedAtOnce) {
  const auto broken = testing::brokenRuntime();
  ASSERT_TRUE(broken);
  bool called = false;
  Error err = startEnvironment(broken->runtime, "", [&](auto) { called = true; }, "", "");
  ASSERT_TRUE(err);
  EXPECT_NE(err.text().find("couldn't load the WebView2 Runtime"), std::string::npos) << err.text();
  EXPECT_NE(err.text().find("EmbeddedBrowserWebView.dll"), std::string::npos) << err.text();
  EXPECT_FALSE(called);
}

// Microsoft's loader beside the launcher takes the runtime's place: here one
// that is no library, so the error names it rather than the runtime.
TEST(StartEnvironment, TheLoaderBesideTheLauncherIsUsedWhenThere) {
  const auto broken = testing::brokenRuntime();
  ASSERT_TRUE(broken);
  const auto beside = broken->dir.path() / "beside";
  std::filesystem::create_directories(beside);
  std::ofstream(beside / kLoaderName) << "not a library";
  bool called = false;
  Error err = startEnvironment(broken->runtime, "", [&](auto) { called = true; }, "", beside.string());
  ASSERT_TRUE(err);
  EXPECT_NE(err.text().find(kLoaderName), std::string::npos) << err.text();
  EXPECT_EQ(err.text().find("EmbeddedBrowserWebView.dll"), std::string::npos) << err.text();
  EXPECT_FALSE(called);
  EXPECT_FALSE(launcherFolder().empty());
}

}  // namespace
}  // namespace skid::shell::win32
