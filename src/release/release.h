// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The release feed and checked downloads. The feed is a small JSON
// document naming the latest release and its files; downloads stream the
// body once into the file, a SHA-256 (on a thread of its own, a few blocks
// behind the file) and a progress counter, with memory that stays flat, and
// a download that fails in any way leaves no file behind.
//
// Every request goes through the platform's HTTP client (platform/http.h), which
// has no time limit of its own: the caller's Context bounds it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "base/progress.h"

namespace skid::release {

// One downloadable file.
struct Asset {
  std::string Name;
  std::string URL;        // base address without trailing "/", "/", the key
  std::int64_t Size = 0;  // 0: not checked
  std::string SHA256;     // lower-case hex; empty: not checked
  bool operator==(const Asset&) const = default;
};

// The feed's latest release.
struct Release {
  std::string Tag;  // "v" + the feed's version
  std::vector<skid::release::Asset> Assets;

  // Inside Release, Asset names the method below, so the type is written
  // out in full wherever it appears here.
  // The first asset named prefix + "-" + a decimal digit ..., ending with suffix.
  std::optional<skid::release::Asset> Asset(std::string_view prefix, std::string_view suffix) const;
  // The asset named exactly "skid-windows-patch-" + Tag + ".zip".
  std::optional<skid::release::Asset> WindowsPatch() const;
  // What Asset finds, or an empty asset.
  skid::release::Asset File(std::string_view prefix, std::string_view suffix) const;
  // Tag without one leading "v".
  std::string Version() const;
  // The version to offer over the installed one, or empty for none.
  std::string Offer(std::string_view assetURL, std::string_view installed) const;
};

// Reads the feed at feedURL; asset addresses are built on base. With a
// publicKey (minisign's base64 line) the feed must carry that key's
// prehashed signature at feedURL + ".minisig", checked over the exact bytes
// read, whose trusted comment names "file:latest-windows.json", the feed's
// "version:" and a "timestamp:"; otherwise it is refused like a feed that
// can't be read. With a seenPath too, the newest signed feed taken is
// remembered in that file, and a feed older than it in version or time (a
// replay) is refused. Without a key nothing is asked beyond the feed.
Result<Release> Manifest(const Context& ctx, const std::string& feedURL, const std::string& base,
                         std::string_view publicKey = {}, const std::string& seenPath = {});

// True when a is newer than b (the version rule of release/feed_internal.h:
// three or more numbers, a final release over its pre-releases, pre-release
// identifiers in order, build metadata after "+" ignored); false when
// either is not a version.
bool Newer(std::string_view a, std::string_view b);

// No going back: a launcher release may replace the running launcher only
// when it is newer ("the latest release's launcher %s isn't newer than this
// one (%s)"), and a Windows Patch release may replace the installed patch
// only when it is the same version or newer ("the latest Windows Patch
// release %s is older than the installed %s"); an installed version of ""
// takes any release, and one that isn't a version takes only itself.
Error LauncherUpgrade(const Release& rel, std::string_view running);
Error PatchUpgrade(const Release& rel, std::string_view installed);
Error PatchUpgrade(std::string_view version, std::string_view installed);

// Where a download stands in bytes, for a view of speed and time left.
struct Transferred {
  double Fraction = 0;       // as the fraction callback gets it
  std::int64_t Done = 0;     // bytes of the file in hand
  std::int64_t Total = 0;    // the file's size; 0 while unknown
  bool Reconnecting = false; // waiting to try again after a failed request
};

// What one download took, for a log line: the bytes that crossed the
// network over all its requests and how often it had to go on or start over.
struct FetchStats {
  std::int64_t Fetched = 0;  // bytes received, every request counted
  std::int64_t Reused = 0;   // bytes of a kept partial download it went on from
  int Requests = 0;
  int Resumes = 0;   // requests that asked for the rest with a Range
  int Restarts = 0;  // times the file started again from byte 0
};

// How a download tries again. The defaults are the launcher's; tests
// shorten them.
struct RetryPolicy {
  // The wait after the first failed request; it doubles with each further
  // request in a row that brings no new byte, up to `longest`, each wait
  // shifted by up to a quarter either way so that many launchers don't
  // come back at once.
  Clock::duration first = std::chrono::seconds(1);
  Clock::duration longest = std::chrono::seconds(16);
  // A Retry-After of the host is waited for, up to this long.
  Clock::duration retryAfterCap = std::chrono::seconds(60);
  // A connection that brings no byte for this long is dropped and resumed.
  std::chrono::milliseconds stall = std::chrono::seconds(30);
  // Requests in a row without a new byte before the download gives up.
  int triesWithoutProgress = 5;
  // A request that brought at least this many new bytes before it broke
  // off is followed at once: the connection worked until then, and a
  // download through a host that drops every few megabytes shouldn't wait
  // a second at each drop.
  std::int64_t resumeAtOnceAfter = 1 << 20;
};

// The data folder's folder that keeps the launcher's partial downloads.
inline constexpr const char* downloadsFolder = "downloads";

struct FetchOptions {
  // The folder that keeps partial downloads ("downloads" in the data
  // folder): the file grows there, with a small record of its address, size,
  // digest and the host's validators written before its first byte, and a
  // later download of the same file goes on from it. Empty: the file grows
  // at the destination, and a failed download leaves nothing.
  std::string Partials;
  // When set, gets the reports while bytes arrive in place of the fraction
  // callback (the final 1 still goes there), and one with Reconnecting set
  // before each wait to try again.
  std::function<void(const Transferred&)> Bytes;
  FetchStats* Stats = nullptr;  // filled in when set, whatever the outcome
  RetryPolicy Retry;
};

// The download with size and SHA-256 check (when the asset has a digest);
// reports progress while bytes arrive and 1 at the end. A request that fails
// on the way (a dropped, refused or stalled connection, HTTP 408, 429 or
// 5xx) is tried again, going on from the bytes in hand with Range and
// If-Range; a host that ignores the range or whose file changed starts it
// over. Gives up after RetryPolicy::triesWithoutProgress requests in a row
// without a new byte (an error that connectionTrouble sees); other answers,
// and a file of the wrong size or digest, fail at once. On failure the
// destination is removed; a partial download stays in options.Partials
// unless the file was wrong.
Error Fetch(const Context& ctx, const skid::release::Asset& asset, const std::string& dest,
            const Progress& progress, const FetchOptions& options = {});
// Fetch of an address with nothing to check.
Error Download(const Context& ctx, const std::string& url, const std::string& dest, const Progress& progress,
               const FetchOptions& options = {});

// Whether err is a download's giving up on a connection or host that kept
// failing; its text says so in the player's terms, with advice, and wraps
// the last failure.
bool connectionTrouble(const Error& err);

}  // namespace skid::release
