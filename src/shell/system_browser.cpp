// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/system_browser.h"

#ifdef _WIN32
#include "shell/win32/desktop.h"
#else
#include <glib.h>
#endif

namespace skid::shell {

#ifdef _WIN32

// ShellExecuteW hands the address to the default browser; only web
// addresses, so a page can never start a program by naming it.
Error openInSystemBrowser(const std::string& url) { return win32::openWebAddress(url); }

#else

Error openInSystemBrowser(const std::string& url) {
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib double-forks, so the browser is
  // not our child and leaves no zombie behind; no main loop is needed.
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(url.c_str()), nullptr};
  GError* err = nullptr;
  if (!g_spawn_async(nullptr, argv, nullptr,
                     GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                     nullptr, nullptr, nullptr, &err)) {
    Error e = errorf("couldn't start xdg-open: %s", err ? err->message : "unknown failure");
    g_clear_error(&err);
    return e;
  }
  return {};
}

#endif

}  // namespace skid::shell
