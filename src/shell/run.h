// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Runs the window shell: hands this start over to a running launcher when
// there is one, otherwise listens for later starts and shows the window.
// Each step and failure goes to the launcher's log (base/startup_log).
#include <string>

#include "base/error.h"
#include "shell/shell.h"

namespace skid::shell {

enum class Backend {
  Desktop,  // the desktop window: WebKitGTK on Linux, WebView2 on Windows
  Browser,  // the page and bridge served on 127.0.0.1 for any browser
};

// Returns when the window closes or the launcher quits; no error (and no
// window) when a running instance took this start's arguments. On Windows,
// when the WebView2 Runtime is missing, fails before the page's first call,
// or crashed the last start before it (a note in dataDir tells), the
// player is asked whether to use the browser instead (Options::dialogAnswers
// may answer): then the page is served as for Backend::Browser and opened
// in the default browser.
Error run(const Options& options, Backend backend, const std::string& dataDir);

// Tells the player that the launcher couldn't start and where its log is:
// a message box on Windows (standard error instead while scripted dialog
// answers stand in for the player), standard error elsewhere.
void reportFailure(const Options& options, const Error& why);

}  // namespace skid::shell
