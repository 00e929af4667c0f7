#include "shell/win32/webview_shell.h"

#include <atomic>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/tempdir.h"

namespace skid::shell::win32 {
namespace {

namespace fs = std::filesystem;

// Without a working runtime (as under Wine) the window opens, the view
// can't be made, and run ends with the reason instead of waiting for a
// window nobody can use; the start-up hook never runs.
TEST(WebViewShell, EndsWithTheReasonWhenTheRuntimeWontStart) {
  auto dir = TempDir::make("", "skid-webview-*");
  ASSERT_TRUE(dir);
  fs::create_directories(dir->path() / "EBWebView" / "x64");
  std::ofstream(dir->path() / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll") << "not a library";

  std::atomic<bool> started = false;
  Options options;
  options.title = "Skid LAN CE Launcher";
  options.width = 960;
  options.height = 600;
  options.minWidth = 880;
  options.minHeight = 600;
  options.onStartup = [&](std::shared_ptr<Window>) { started = true; };
  Error err = run(options, Runtime{"124.0.2478.80", dir->path().string()});
  ASSERT_TRUE(err);
  EXPECT_NE(err.text().find("couldn't load the WebView2 Runtime"), std::string::npos) << err.text();
  EXPECT_FALSE(started);

  // A second run in the same process registers the window class afresh.
  err = run(options, Runtime{"124.0.2478.80", dir->path().string()});
  ASSERT_TRUE(err);
  EXPECT_NE(err.text().find("couldn't load the WebView2 Runtime"), std::string::npos) << err.text();
}

}  // namespace
}  // namespace skid::shell::win32
