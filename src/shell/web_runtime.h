// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The embedded browser the window would use, for the log and the support
// report: "WebKitGTK 2.44.2" or "WebView2 Runtime 124.0.2478.80", or what
// is missing.
#include <string>

namespace skid::shell {

std::string webRuntimeName();

}  // namespace skid::shell
