// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The desktop window on Windows: the page in a WebView2 view.
#include "base/error.h"
#include "shell/shell.h"
#include "shell/win32/runtime.h"

namespace skid::shell::win32 {

// Shows the window with the runtime from findRuntime and runs its message
// loop on this thread; returns when the window closes or the launcher
// quits, with an error when the window or the view couldn't be made.
Error run(const Options& options, const Runtime& runtime);

}  // namespace skid::shell::win32
