// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The trusted comment's binding and the memory of the newest feed taken.
#include "release/feed_stamp.h"

#include <filesystem>
#include <mutex>

#include "base/fsio.h"
#include "base/ignore.h"
#include "release/feed_internal.h"

namespace skid::release {

namespace {

namespace fs = std::filesystem;

// Long enough for any real time in seconds, short enough to stay a line.
constexpr size_t maxTimestampDigits = 20;

// The timestamp without leading zeros; empty unless it is all digits.
std::string timestampDigits(std::string_view text) {
  if (text.empty() || text.size() > maxTimestampDigits || digitRun(text).size() != text.size()) return {};
  return withoutLeadingZeros(text);
}

// One save at a time within the launcher: a check and its write together.
std::mutex& seenMutex() {
  static std::mutex mu;
  return mu;
}

}  // namespace

Result<FeedStamp> feedStamp(std::string_view comment, std::string_view version) {
  std::string_view file, named, time;
  bool hasFile = false, hasVersion = false, hasTime = false;
  while (!comment.empty()) {
    size_t end = comment.find_first_of("\t ");
    std::string_view item = comment.substr(0, end);
    comment.remove_prefix(end == std::string_view::npos ? comment.size() : end + 1);
    size_t colon = item.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = item.substr(0, colon), value = item.substr(colon + 1);
    // A key given twice is a comment made to mislead: refuse it.
    bool* seen = key == "file" ? &hasFile : key == "version" ? &hasVersion : key == "timestamp" ? &hasTime : nullptr;
    if (!seen) continue;
    if (*seen) return failure(errorf("release check: the feed's signature names %q twice", std::string(key)));
    *seen = true;
    (key == "file" ? file : key == "version" ? named : time) = value;
  }
  if (!hasFile || file != feedFileName)
    return failure(errorf("release check: the feed's signature isn't for %s (it names %q)", std::string(feedFileName),
                          std::string(file)));
  if (!hasVersion || named != version)
    return failure(errorf("release check: the feed's signature is for version %q, not %q", std::string(named),
                          std::string(version)));
  std::string stamp = timestampDigits(time);
  if (stamp.empty()) return failure(newError("release check: the feed's signature has no timestamp"));
  return FeedStamp{std::string(version), stamp};
}

FeedStamp readFeedSeen(const std::string& path) {
  auto text = fsio::readFile(path);
  if (!text || text->size() > 1024) return {};
  std::string_view rest = *text;
  size_t nl = rest.find('\n');
  std::string_view version = rest.substr(0, nl);
  std::string_view time = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
  time = time.substr(0, time.find('\n'));
  if (version.ends_with('\r')) version.remove_suffix(1);
  if (time.ends_with('\r')) time.remove_suffix(1);
  FeedStamp out;
  if (parse(version)) out.version = std::string(version);
  out.timestamp = timestampDigits(time);
  return out;
}

Error takeFeed(const std::string& path, const FeedStamp& stamp) {
  std::lock_guard lock(seenMutex());
  FeedStamp seen = readFeedSeen(path);
  bool olderTime = !seen.timestamp.empty() && compareNumbers(stamp.timestamp, seen.timestamp) < 0;
  bool olderVersion = !seen.version.empty() && compareVersions(stamp.version, seen.version).value_or(0) < 0;
  if (olderTime || olderVersion)
    return errorf("release check: the feed of %s signed at %s is older than the feed of %s signed at %s already taken",
                  stamp.version, stamp.timestamp, seen.version, seen.timestamp);
  if (stamp == seen) return {};
  // Best effort: a data folder that can't be written leaves the memory as
  // it was, and the feed is still taken.
  fs::path dir = fsio::toPath(path).parent_path();
  using fs::perms;
  const char* why = "remembering the release feed's stamp";
  if (Error e = fsio::mkdirAll(dir, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                                        perms::others_exec)) {
    ignore(e, why);
    return {};
  }
  ignore(fsio::replaceFile(path, stamp.version + "\n" + stamp.timestamp + "\n", perms::owner_read | perms::owner_write),
         why);
  return {};
}

}  // namespace skid::release
