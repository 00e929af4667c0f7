#include "shell/win32/environment.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/tempdir.h"

namespace skid::shell::win32 {
namespace {

namespace fs = std::filesystem;

// A runtime folder whose library is no library: the start fails at once,
// with the file named, and never calls back.
TEST(StartEnvironment, ABrokenRuntimeIsReportedAtOnce) {
  auto dir = TempDir::make("", "skid-webview-*");
  ASSERT_TRUE(dir);
  fs::create_directories(dir->path() / "EBWebView" / "x64");
  std::ofstream(dir->path() / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll") << "not a library";
  Runtime rt{"124.0.2478.80", dir->path().string()};
  bool called = false;
  Error err = startEnvironment(rt, "", [&](auto) { called = true; });
  ASSERT_TRUE(err);
  EXPECT_NE(err.text().find("couldn't load the WebView2 Runtime"), std::string::npos) << err.text();
  EXPECT_NE(err.text().find("EmbeddedBrowserWebView.dll"), std::string::npos) << err.text();
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace skid::shell::win32
