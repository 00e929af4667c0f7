// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The installer runs under InstallGameFiles, UpdateGame and RepairGame: only
// the local module and its tests include this.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "base/progress.h"
#include "local/installer.h"

namespace skid::local {

// The longest output line that is read, without its "\n": 64 KiB.
inline constexpr std::size_t maxInstallLine = 64 * 1024;

// One output line of the installer, parsed.
struct InstallLine {
  std::string label;    // a "progress" line's label
  std::string message;  // an "error" line's message
  bool counts = false;  // false: the line is ignored
  double fraction = 0;  // a "progress" line's fraction
  bool operator==(const InstallLine&) const = default;
};

InstallLine parseInstallLine(std::string_view line);

// A prepared run of the installer: its path and the arguments after it.
struct InstallerRun {
  std::string program;
  std::vector<std::string> args;
};

// Runs the installer to its end (or the context's), passing its progress
// lines on and failing with its last "error" message or on a non-zero exit
// status. The installer is killed when the context ends.
//
// Output lines longer than maxInstallLine: reading for messages stops at
// such a line, and everything after it (that line included) is read and
// thrown away until the installer closes its output, so it never blocks on
// a full pipe; the result then rests on the messages before that line and
// the exit status.
Error runInstaller(const Context& ctx, const InstallerRun& run, const Stages& stages);

Error installFromDisc(const Context& ctx, const std::string& installer, const std::string& source,
                      const std::string& target, const Stages& stages);

}  // namespace skid::local
