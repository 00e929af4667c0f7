#pragma once
// The launcher's own log: a small file in the data folder that keeps the
// steps of each start and what failed, for a player (or whoever helps
// them) to read when the launcher didn't come up. Never holds a secret:
// every line is scrubbed of tokens and launch codes before it is written.
// One log per process; writing before open() (or after it failed) does
// nothing.
#include <cstdint>
#include <string>
#include <string_view>

namespace skid::startup_log {

inline constexpr const char* kFileName = "launcher.log";
inline constexpr const char* kOldFileName = "launcher.old.log";
// Past this size the log becomes the old log at the next open().
inline constexpr std::uintmax_t kMaxBytes = 128 * 1024;

// Uses folder/kFileName from now on, making the folder when needed; a log
// of kMaxBytes or more replaces the old log first. Returns the log's path
// (UTF-8), empty when the folder can't be made.
std::string open(const std::string& folder);

// The log's path once open() has succeeded, else empty.
std::string path();

// Appends one line: local time, then the text scrubbed.
void write(std::string_view text);

// The text with the value after "token=", "code=" (launch_code= too) and
// "--launch-code " replaced by "***".
std::string scrub(std::string_view text);

}  // namespace skid::startup_log
