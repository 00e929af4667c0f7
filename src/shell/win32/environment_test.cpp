#include "shell/win32/environment.h"

#include <gtest/gtest.h>

#include "shell/win32/broken_runtime_test_support.h"

namespace skid::shell::win32 {
namespace {

// A runtime folder whose library is no library: the start fails at once,
// with the file named, and never calls back.
TEST(StartEnvironment, ABrokenRuntimeIsReportedAtOnce) {
  const auto broken = testing::brokenRuntime();
  ASSERT_TRUE(broken);
  bool called = false;
  Error err = startEnvironment(broken->runtime, "", [&](auto) { called = true; });
  ASSERT_TRUE(err);
  EXPECT_NE(err.text().find("couldn't load the WebView2 Runtime"), std::string::npos) << err.text();
  EXPECT_NE(err.text().find("EmbeddedBrowserWebView.dll"), std::string::npos) << err.text();
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace skid::shell::win32
