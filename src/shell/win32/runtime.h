// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Finding the Microsoft Edge WebView2 Runtime that the window shell needs.
// Without it the launcher offers its browser shell instead.
#include <string>

#include "base/error.h"

namespace skid::shell::win32 {

// Where to get the runtime when it is missing (Microsoft's evergreen
// bootstrapper).
inline constexpr const char* kRuntimeDownloadURL = "https://go.microsoft.com/fwlink/p/?LinkId=2124703";

struct Runtime {
  std::string version;  // "124.0.2478.80"; empty for a folder named by the override
  std::string folder;   // holds msedgewebview2.exe and EBWebView\<arch>
};

// The runtime this start would use, found as the runtime's own loader
// finds it: the folder that WEBVIEW2_BROWSER_EXECUTABLE_FOLDER names, else
// the BrowserExecutableFolder policy (a relative folder is the program's);
// otherwise the installed runtime that EdgeUpdate registered for all users
// or for this user, channel by channel: the WebView2 Runtime, then Edge
// Beta, Dev and Canary, or the other way round when
// WEBVIEW2_RELEASE_CHANNEL_PREFERENCE (else the ReleaseChannelPreference
// policy) is "1". When there is none, the error says what to install and
// where from.
Result<Runtime> findRuntime();

// The runtime's library that starts it, below its folder.
std::string runtimeClient(const Runtime& runtime);

}  // namespace skid::shell::win32
