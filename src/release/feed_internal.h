#pragma once
// The feed's reading and version parts, apart from the release interface:
// only the release module and its tests include this.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "release/release.h"

namespace skid::release {

// The latest release a feed document names, asset addresses built on base;
// an error for a document that isn't a feed or names a bad version or file.
Result<Release> feedRelease(const Json& body, const std::string& base);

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

}  // namespace skid::release
