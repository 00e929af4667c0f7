// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the process does before anything else.
//
//   prepareProcess()  safe library loading and the system floor (Windows)

#include "base/error.h"

namespace skid::platform {

// Called first in main. On Windows, libraries the program loads by name
// come from the system's and the program's folders only, never from the
// current folder or PATH, where anyone may have put a library of that
// name; and a system older than the launcher's floor (Windows 10) gets an
// error to show, as the launcher's own message rather than the loader's.
// Nothing to do elsewhere.
Error prepareProcess();

}  // namespace skid::platform
