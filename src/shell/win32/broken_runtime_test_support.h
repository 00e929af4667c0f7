#pragma once
// Shared by the WebView2 backend's tests: a runtime that can't start, as
// under Wine, made on purpose so that the tests don't hang on a real one.
#include <filesystem>
#include <fstream>

#include "shell/win32/runtime.h"

namespace skid::shell::win32::testing {

// A runtime folder in dir whose library is no library: a start fails at
// once, with the file named.
inline Runtime brokenRuntime(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "EBWebView" / "x64");
  std::ofstream(dir / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll") << "not a library";
  return Runtime{"124.0.2478.80", dir.string()};
}

}  // namespace skid::shell::win32::testing
