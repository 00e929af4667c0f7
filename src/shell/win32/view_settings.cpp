// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/view_settings.h"

#include "build_constants.h"

namespace skid::shell::win32 {

const bool kDevelopmentBuild = build::developmentBuild;

void applyViewSettings(wv2::ICoreWebView2* view, bool devTools) {
  ComPtr<wv2::ICoreWebView2Settings> settings;
  if (FAILED(view->get_Settings(settings.put())) || !settings) return;
  settings->put_AreDevToolsEnabled(devTools ? TRUE : FALSE);
  settings->put_AreDefaultContextMenusEnabled(FALSE);
  settings->put_IsZoomControlEnabled(FALSE);
  settings->put_IsStatusBarEnabled(FALSE);
  // Also F12 and Ctrl+Shift+I: a development build keeps them.
  if (auto settings3 = settings.query<wv2::ICoreWebView2Settings3>())
    settings3->put_AreBrowserAcceleratorKeysEnabled(devTools ? TRUE : FALSE);
}

}  // namespace skid::shell::win32
