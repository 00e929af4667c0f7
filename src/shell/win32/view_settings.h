// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How the WebView2 view around the page is set up: a window of the
// launcher's own, not a browser.
#include "shell/win32/webview2_com.h"

namespace skid::shell::win32 {

// True in a development build, whose view keeps the developer tools.
extern const bool kDevelopmentBuild;

// Turns off what a browser has and the launcher's window shouldn't: the
// default context menu, zoom by keys and wheel, the status bar, the
// browser's accelerator keys (reload, print, find, zoom, back) and, unless
// devTools, the developer tools. Settings the runtime doesn't know are left
// alone. They apply from the next navigation on.
void applyViewSettings(wv2::ICoreWebView2* view, bool devTools);

}  // namespace skid::shell::win32
