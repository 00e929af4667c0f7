// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The desktop backend for Linux: a GTK 3 window with a WebKitGTK 4.1 view.
// The page is served from memory under skid-app://app/; the page's calls
// come through the script message handler "skid" and each runs on a thread
// of its own; every GTK call happens on the thread that called run().
#include "shell/shell.h"

namespace skid::shell::gtk {

// Shows the window and returns when it is closed or the Window's quit is
// called; an error when there is no display to open it on.
Error run(const Options& options);

}  // namespace skid::shell::gtk
