// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The support report: what a helper needs to know about this launcher,
// this machine and this copy of the game, with nothing that names the
// player or signs them in. The page shows it in the settings sheet's Help
// section and copies it as text.
//
//   SupportReport           the facts, paths and log lines already scrubbed
//   scrubPaths(text, home)  the home folder and the user's name taken out
//   kReportLogLines         how many of the log's last lines it carries
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace skid {

inline constexpr std::size_t kReportLogLines = 200;

struct SupportReport {
  std::string Version;     // "version": "0.9.0", or "development build"
  std::string Build;       // "build": "release" or "development", and the target
  std::string System;      // "system"
  std::string WebRuntime;  // "webRuntime"
  std::string DataDir;     // "dataDir": where the log is
  std::string GameDir;     // "gameDir": "" when none is in use
  std::string GameVersion;   // "gameVersion": "1.2", "1.0", "unknown" or ""
  std::string PatchVersion;  // "patchVersion": "" when not installed
  std::optional<std::size_t> BadFiles;  // "badFiles": the last check's count, null when none ran
  bool SignedIn = false;   // "signedIn": a session is stored (never whose)
  std::string CrashFile;   // "crashFile": what the last crash left, "" when none
  std::vector<std::string> Log;  // "log": the log's last lines
};
void to_json(Json& j, const SupportReport& r);

// The About view: the launcher's version, its licence, where its source is
// and the third-party notices the build wrote beside it.
struct AboutInfo {
  std::string Version;  // "version"
  std::string License = "GPL-3.0-or-later";  // "license"
  std::string Source;   // "source"
  std::string Notices;  // "notices": the notices file's text
};
void to_json(Json& j, const AboutInfo& a);

// The notices file: beside the program (Windows, a build folder), or in
// the package's documentation (/usr/share/doc/<package>/, Linux).
inline constexpr const char* kNoticesFile = "THIRD-PARTY-NOTICES.txt";
std::string readNotices(const std::string& programFile);

// The text with the home folder written as `symbol` ("~", "%USERPROFILE%")
// and any other path element spelling the user's name, or the home folder's
// own name, as "<user>". On Windows the home folder matches in either
// case and with either slash.
std::string scrubPaths(std::string text, const std::string& home, const std::string& symbol, const std::string& user,
                       bool windows);

}  // namespace skid
