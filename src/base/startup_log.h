// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The launcher's log: a small file in the data folder that keeps each
// start (versions, the runtime found), each long operation with its time
// and result, downloads, game starts, hand-overs and failures, for a
// player (or whoever helps them) to read or paste into a support report.
//
// Callers pass no secret (addresses without their query, arguments by
// count); every line is scrubbed of tokens and launch codes as well, as a
// second net. write() only queues the line: a thread of the log's own
// appends it, so a write never blocks a call on the disk.
// One log per process; writing before open() (or after it failed) does
// nothing.
//
//   open(folder)      use folder/launcher.log from now on (rotating a full one)
//   path()            the log's path, "" before open()
//   write(text)       queue one line: local time, then the text scrubbed
//   flush()           wait until every queued line is in the file
//   tail(n)           the last n lines of the old and current log together
//   scrub(text)       the text with secrets masked
//   withoutQuery(url) the address without its query and fragment
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skid::startup_log {

inline constexpr const char* kFileName = "launcher.log";
inline constexpr const char* kOldFileName = "launcher.old.log";
// Past this size the log becomes the old log (at open(), and while it runs).
inline constexpr std::uintmax_t kMaxBytes = 128 * 1024;

// Uses folder/kFileName from now on, making the folder when needed; a log
// of kMaxBytes or more replaces the old log first. Returns the log's path
// (UTF-8), empty when the folder can't be made.
std::string open(const std::string& folder);

// The log's path once open() has succeeded, else empty.
std::string path();

// Queues one line: local time, then the text scrubbed, line breaks made
// spaces. Returns at once.
void write(std::string_view text);

// Returns once every line queued before the call is in the file.
void flush();

// The last `count` lines of the old log and the log, oldest first.
std::vector<std::string> tail(size_t count);

// The text with the value after "token=", "code=" (launch_code= too),
// "--launch-code " and "Bearer " replaced by "***".
std::string scrub(std::string_view text);

// An address as the log may hold it: without "?query" and "#fragment".
std::string withoutQuery(std::string_view url);

}  // namespace skid::startup_log
