// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <windows.h>

#include <cstdio>
#include <io.h>

#include "platform/console.h"

namespace skid::platform {

namespace {

bool usable(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

}  // namespace

void useInheritedOutput() {
  // Inherited handles (STARTF_USESTDHANDLES) are taken by the C runtime at
  // start-up already; only a start from a console window leaves none.
  if (usable(GetStdHandle(STD_OUTPUT_HANDLE)) && _fileno(stdout) >= 0 && _get_osfhandle(_fileno(stdout)) >= 0) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  (void)std::freopen("CONOUT$", "w", stdout);
  (void)std::freopen("CONOUT$", "w", stderr);
}

}  // namespace skid::platform
