#pragma once
// The release feed and checked downloads. The feed is a small JSON
// document naming the latest release and its files; downloads stream the
// body once into the file, a SHA-256 (on a thread of its own, a few blocks
// behind the file) and a progress counter, with memory that stays flat, and
// a download that fails in any way leaves no file behind.
//
// Every request goes through the platform's HTTP client (base/http.h), which
// has no time limit of its own: the caller's Context bounds it.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "base/json.h"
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

// Reads the feed at feedURL; asset addresses are built on base.
Result<Release> Manifest(const Context& ctx, const std::string& feedURL, const std::string& base);

// GETs url and decodes its JSON body into target. A status other than 200
// is "release check answered HTTP %d"; transport and decoding errors come
// back unchanged.
Error getJSON(const Context& ctx, const std::string& url, Json& target);
template <class T>
Error getJSON(const Context& ctx, const std::string& url, T& target) {
  Json doc;
  if (Error e = getJSON(ctx, url, doc)) return e;
  return decodeValue(doc, target, "release feed");
}

// The three numbers of a version, each as its decimal digits without
// leading zeros ("0" for zero), so that any count of digits compares
// exactly: a longer number is the greater, equal lengths compare as text.
using VersionNumbers = std::array<std::string, 3>;
// One leading "v" dropped, then three runs of digits, each followed by an
// optional "."; whatever follows the third is ignored. Nothing when the
// text is not a version.
std::optional<VersionNumbers> parse(std::string_view text);
// True when a is newer than b. When both have the same three numbers, a text
// without "-" (a final release) is newer than one with "-" (a pre-release).
bool Newer(std::string_view a, std::string_view b);

// The progress of one download.
struct counter {
  std::int64_t n = 0;      // bytes written so far
  std::int64_t total = 0;  // the announced length; 0 or less: unknown
  Progress progress;
  // Counts one written block and reports n × 0.9 / total when total is known.
  void write(std::size_t size);
};

// The download with size and SHA-256 check (when the asset has a digest);
// reports progress while bytes arrive and 1 at the end. On failure the
// destination is removed.
Error Fetch(const Context& ctx, const skid::release::Asset& asset, const std::string& dest,
            const Progress& progress);
// Fetch of an address with nothing to check.
Error Download(const Context& ctx, const std::string& url, const std::string& dest, const Progress& progress);
// get, and the destination removed when it fails.
Error download(const Context& ctx, const skid::release::Asset& asset, const std::string& dest,
               const Progress& progress);
// One GET streamed into dest, the digest and the counter, then checked.
Error get(const Context& ctx, const skid::release::Asset& asset, const std::string& dest,
          const Progress& progress);

}  // namespace skid::release
