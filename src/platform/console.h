// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The launcher's standard output.
//
//   useInheritedOutput()  standard output for a window program (Windows)

namespace skid::platform {

// Standard output for a window program. On Windows the launcher has no
// console of its own (it starts from links and the Start menu), yet
// `--browser` prints its address first: to the handles it inherited (a
// pipe from a test or a script) or, failing those, to the console of the
// program that started it. Nothing to do elsewhere.
void useInheritedOutput();

}  // namespace skid::platform
