// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How the launcher itself is updated.
//
//   launcherSelfUpdates  true where it runs a release's installer (Windows)

namespace skid::platform {

// Whether the launcher updates itself by running a release's installer. The
// release feed carries only the Windows launcher; elsewhere the system's
// package manager updates it.
#ifdef _WIN32
inline constexpr bool launcherSelfUpdates = true;
#else
inline constexpr bool launcherSelfUpdates = false;
#endif

}  // namespace skid::platform
