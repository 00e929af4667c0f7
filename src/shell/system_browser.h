// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Opening an address in the user's browser, shared by the backends.
#include <string>

#include "base/error.h"

namespace skid::shell {

// Starts `xdg-open ADDRESS` (which honours $BROWSER) without a shell and
// without waiting for it; the address is one argument, never parsed. On
// Windows: ShellExecuteW, for http and https addresses only.
Error openInSystemBrowser(const std::string& url);

}  // namespace skid::shell
