// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Named steps inside the operations that rewrite a player's files (the
// Windows Patch install, the settings and cache saves, downloads). The code
// announces each step; nothing happens unless a test program has set a hook,
// which lets a child process stop at one step so that the test can kill it
// there, or fill the disk at that moment, and then look at what was left.
//
// Only test programs set the hook; the launcher never does.
#include <string_view>

namespace skid::stephook {

using Hook = void (*)(std::string_view step);

// Test programs only: the function called at every step (nullptr: none).
void set(Hook hook);

// Announces that the operation has reached `step` ("patch: unpacked").
void at(std::string_view step);

}  // namespace skid::stephook
