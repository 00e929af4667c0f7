#pragma once
// Runs the window shell: hands this start over to a running launcher when
// there is one, otherwise listens for later starts and shows the window.
#include "base/error.h"
#include "shell/shell.h"

namespace skid::shell {

enum class Backend {
  Desktop,  // the desktop window: WebKitGTK on Linux, WebView2 on Windows
  Browser,  // the page and bridge served on 127.0.0.1 for any browser
};

// Returns when the window closes or the launcher quits; no error (and no
// window) when a running instance took this start's arguments. On Windows
// without the WebView2 Runtime the player is asked whether to use the
// browser instead (Options::dialogAnswers may answer): then the page is
// served as for Backend::Browser and opened in the default browser.
Error run(const Options& options, Backend backend);

}  // namespace skid::shell
