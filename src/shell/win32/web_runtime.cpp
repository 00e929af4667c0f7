// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/web_runtime.h"

#include "shell/win32/runtime.h"

namespace skid::shell {

std::string webRuntimeName() {
  auto runtime = win32::findRuntime();
  if (!runtime) return "no WebView2 Runtime";
  return "WebView2 Runtime " + (runtime->version.empty() ? "in " + runtime->folder : runtime->version);
}

}  // namespace skid::shell
