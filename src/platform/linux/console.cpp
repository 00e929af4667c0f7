// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/console.h"
#include "platform/process_setup.h"

namespace skid::platform {

// A program here has the standard output it was started with.
void useInheritedOutput() {}

// Libraries come from where ld.so finds them; every supported system will do.
Error prepareProcess() { return {}; }

}  // namespace skid::platform
