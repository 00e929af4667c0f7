#pragma once
// The release feed and checked downloads. The feed is a small JSON
// document naming the latest release and its files; downloads stream the
// body once into the file, a SHA-256 (on a thread of its own, a few blocks
// behind the file) and a progress counter, with memory that stays flat, and
// a download that fails in any way leaves no file behind.
//
// Every request goes through the platform's HTTP client (platform/http.h), which
// has no time limit of its own: the caller's Context bounds it.
#include <cstdint>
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

// The download with size and SHA-256 check (when the asset has a digest);
// reports progress while bytes arrive and 1 at the end. On failure the
// destination is removed.
Error Fetch(const Context& ctx, const skid::release::Asset& asset, const std::string& dest,
            const Progress& progress);
// Fetch of an address with nothing to check.
Error Download(const Context& ctx, const std::string& url, const std::string& dest, const Progress& progress);

}  // namespace skid::release
