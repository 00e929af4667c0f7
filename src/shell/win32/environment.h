// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Starting the WebView2 runtime: through Microsoft's loader library when a
// packager put it beside the launcher, else straight from the runtime.
#include <functional>

#include "base/error.h"
#include "shell/win32/runtime.h"
#include "shell/win32/webview2_com.h"

namespace skid::shell::win32 {

using EnvironmentReady = std::function<void(Result<wv2::ICoreWebView2Environment*>)>;

// Microsoft's loader library, which a packager may put beside the launcher.
inline constexpr const char* kLoaderName = "WebView2Loader.dll";

// The folder of the running executable.
std::string launcherFolder();

// A failure the runtime reported: "what: <the system's message for hr>",
// keeping hr for reinstallMayHelp.
Error runtimeError(const std::string& what, HRESULT hr);

// Whether installing the runtime again could mend err: not when the system
// refused (access denied), ran out of room (disk full, no memory) or the
// files are held by another program; a runtime's own failure, yes.
bool reinstallMayHelp(const Error& err);

// Starts the runtime found by findRuntime with its profile in
// userDataFolder (WEBVIEW2_USER_DATA_FOLDER wins, as with the loader);
// `ready` runs on this (UI) thread once the environment is there or has
// failed. An error at once when the runtime can't be loaded. background:
// the view's colour from its first frame, "AARRGGBB" in hex, unless
// WEBVIEW2_DEFAULT_BACKGROUND_COLOR is set already.
//
// The documented entry point, CreateCoreWebView2EnvironmentWithOptions, lives
// in WebView2Loader.dll, which we don't ship but a packager may: when it lies
// in loaderFolder (by default the launcher's own folder) it is used. Without
// it this calls what that loader calls after finding the runtime,
// CreateWebViewEnvironmentWithOptionsInternal of the runtime's
// EmbeddedBrowserWebView.dll: an export Microsoft doesn't document. This
// function is the only place that relies on it.
Error startEnvironment(const Runtime& runtime, const std::string& userDataFolder, EnvironmentReady ready,
                       const std::string& background = "", const std::string& loaderFolder = launcherFolder());

}  // namespace skid::shell::win32
