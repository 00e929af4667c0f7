// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the publisher's trusted comment binds a feed to, and the newest
// signed feed this launcher has taken, so that an older one served again (a
// replay) is refused. Only the release module and its tests include this.
//
//   feedStamp(comment, version)  the comment's timestamp, when it names
//                                "file:latest-windows.json" and version
//   readFeedSeen(path)           the remembered stamp; empty when there is
//                                none or it can't be read
//   takeFeed(path, stamp)        refuses a stamp older than the remembered
//                                one, else remembers it (atomically)
#include <string>
#include <string_view>

#include "base/error.h"

namespace skid::release {

// The name a feed's signature must be made for.
inline constexpr std::string_view feedFileName = "latest-windows.json";

struct FeedStamp {
  std::string version;    // the feed's "version"
  std::string timestamp;  // decimal seconds without leading zeros; empty: none
  bool operator==(const FeedStamp&) const = default;
};

// Reads "key:value" fields separated by tabs or spaces, as minisign writes
// its own ("timestamp:1700000000\tfile:latest-windows.json\thashed").
Result<FeedStamp> feedStamp(std::string_view trustedComment, std::string_view version);

FeedStamp readFeedSeen(const std::string& path);
Error takeFeed(const std::string& path, const FeedStamp& stamp);

}  // namespace skid::release
