#pragma once
// Starting the WebView2 runtime without Microsoft's loader library.
#include <functional>

#include "base/error.h"
#include "shell/win32/runtime.h"
#include "shell/win32/webview2_com.h"

namespace skid::shell::win32 {

using EnvironmentReady = std::function<void(Result<wv2::ICoreWebView2Environment*>)>;

// Starts the runtime found by findRuntime with its profile in
// userDataFolder; `ready` runs on this (UI) thread once the environment is
// there or has failed. An error at once when the runtime can't be loaded.
//
// The documented entry point, CreateCoreWebView2EnvironmentWithOptions, lives
// in WebView2Loader, which we don't ship. What that loader does after finding
// the runtime is call CreateWebViewEnvironmentWithOptionsInternal of the
// runtime's EmbeddedBrowserWebView.dll: an export Microsoft doesn't document.
// This function is the only place that relies on it.
Error startEnvironment(const Runtime& runtime, const std::string& userDataFolder, EnvironmentReady ready);

}  // namespace skid::shell::win32
