// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the launcher leaves behind when it crashes, and what the next start
// makes of it.
//
//   installCrashHandler(dataDir, logPath)  from now on a crash leaves its trace
//   takeCrashNote(dataDir)   the crash file of a crash not told of yet, once
//   lastCrashFile(dataDir)   the file the latest crash left, "" when none
//   crashNow()               an access violation, for the tests' crash switch
//
// Windows: an unhandled exception writes a small minidump
// ("crash-<date>-<time>.dmp", the 3 newest kept) into the data folder,
// through dbghelp loaded at that moment. Linux: a fatal signal appends the
// signal and a backtrace to the log, with async-signal-safe calls only
// (backtrace's library is loaded beforehand). Both then leave the note
// kCrashNote naming the file.
#include <string>

namespace skid::platform {

inline constexpr const char* kCrashNote = "crash-note.txt";      // a crash nobody was told of
inline constexpr const char* kLastCrash = "last-crash.txt";      // the latest one, once told
inline constexpr const char* kCrashDumpPrefix = "crash-";        // crash-20261218-041500.dmp
inline constexpr int kCrashDumpsKept = 3;

void installCrashHandler(const std::string& dataDir, const std::string& logPath);
std::string takeCrashNote(const std::string& dataDir);
std::string lastCrashFile(const std::string& dataDir);
[[noreturn]] void crashNow();

}  // namespace skid::platform
