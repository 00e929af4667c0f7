// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared by the WebView2 backend's tests: a runtime that can't start, as
// under Wine, made on purpose so that the tests don't hang on a real one.
#include <filesystem>
#include <fstream>
#include <optional>

#include "base/tempdir.h"
#include "shell/win32/runtime.h"

namespace skid::shell::win32::testing {

// A runtime in a temporary folder whose library is no library: a start
// fails at once, with the file named.
struct BrokenRuntime {
  TempDir dir;
  Runtime runtime;
};

// Nothing when the temporary folder can't be made.
inline std::optional<BrokenRuntime> brokenRuntime() {
  auto dir = TempDir::make("", "skid-webview-*");
  if (!dir) return std::nullopt;
  const std::filesystem::path lib = dir->path() / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll";
  std::filesystem::create_directories(lib.parent_path());
  std::ofstream(lib) << "not a library";
  Runtime runtime{"124.0.2478.80", dir->path().string()};
  return BrokenRuntime{std::move(*dir), std::move(runtime)};
}

}  // namespace skid::shell::win32::testing
