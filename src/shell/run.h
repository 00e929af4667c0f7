#pragma once
// Runs the window shell: hands this start over to a running launcher when
// there is one, otherwise listens for later starts and shows the window.
#include "base/error.h"
#include "shell/shell.h"

namespace skid::shell {

enum class Backend {
  Gtk,      // the desktop window
  Browser,  // the page and bridge served on 127.0.0.1 for any browser
};

// Returns when the window closes or the launcher quits; no error (and no
// window) when a running instance took this start's arguments.
Error run(const Options& options, Backend backend);

}  // namespace skid::shell
