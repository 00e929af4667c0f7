// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The feed's reading and version parts, apart from the release interface:
// only the release module and its tests include this.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Decimal numbers of any length, as text: the leading run of digits of
// text; digits without their leading zeros ("0" for zero); and -1, 0 or 1
// as a is smaller, equal or greater, both without leading zeros.
std::string_view digitRun(std::string_view text);
std::string withoutLeadingZeros(std::string_view digits);
int compareNumbers(std::string_view a, std::string_view b);

// A version: its numbers, each as its decimal digits without leading zeros
// ("0" for zero) so that any count of digits compares exactly, and its
// pre-release identifiers (none for a final release). Build metadata after
// "+" is not part of it.
struct VersionParts {
  std::vector<std::string> numbers;  // three or more
  std::vector<std::string> pre;      // after the first "-" behind the numbers
  bool operator==(const VersionParts&) const = default;
};
// One leading "v" dropped, then three or more runs of digits joined by
// single dots; then an optional "-" and pre-release identifiers split at
// ".", up to an optional "+" and build metadata. Text after the numbers
// that starts neither is ignored, as is everything after a "+". Nothing
// when the text is not a version.
std::optional<VersionParts> parse(std::string_view text);

// -1, 0 or 1 as version a is older than, as new as or newer than b:
// numbers first (a missing one counts as 0, so 1.3.0.1 is newer than
// 1.3.0), then a final release over any pre-release of the same numbers,
// then pre-release identifiers in order (numbers numerically and below
// words; words compared with their digit runs as numbers, so rc10 follows
// rc9; more identifiers after equal ones are newer). Nothing when either is
// not a version.
std::optional<int> compareVersions(std::string_view a, std::string_view b);

}  // namespace skid::release
