// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// JSON through nlohmann::ordered_json (objects keep the order they were built
// in), with decoding rules shared by every record the launcher reads:
// keys match exactly or else without regard to letter case, unknown keys are
// ignored, a missing key or null leaves the field as it is, and a value of the
// wrong type is an error.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/fold.h"

namespace skid {

using Json = nlohmann::ordered_json;

// Values nested deeper than this are refused, as Go's decoder refuses them:
// copying, comparing or writing a value recurses once per level, so a
// document from a page or a peer could otherwise exhaust a thread's stack.
inline constexpr int maxJSONDepth = 10000;

// Parses one JSON document; trailing non-space text is an error, and so is
// nesting deeper than maxJSONDepth.
Result<Json> parseJSON(std::string_view text);

// Compact encoding as Go's encoding/json writes it: no spaces, each byte of
// invalid UTF-8 written as the escape \ufffd, and <, >, &, U+2028, U+2029
// written as \u escapes.
std::string encodeJSON(const Json& value);

// text with each byte that isn't valid UTF-8 replaced by U+FFFD, as Go's
// decoder reads such text; the JSON library refuses it whole.
std::string toValidUTF8(std::string_view text);

// Encoding: a value that may be absent goes out as null, as Go encodes a nil
// pointer or slice; an empty list stays a list.
template <class T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json();
}

// Decoding one value into a field. `where` names the key for the message.
Error decodeValue(const Json& v, std::string& out, std::string_view where);
Error decodeValue(const Json& v, std::int64_t& out, std::string_view where);
Error decodeValue(const Json& v, bool& out, std::string_view where);
Error decodeValue(const Json& v, double& out, std::string_view where);

// Records provide `Error decodeJSON(const Json&, T&)`; see decodeObject.
template <class T>
  requires requires(const Json& j, T& t) { { decodeJSON(j, t) } -> std::same_as<Error>; }
Error decodeValue(const Json& v, T& out, std::string_view) {
  return decodeJSON(v, out);
}

template <class T>
Error decodeValue(const Json& v, std::vector<T>& out, std::string_view where) {
  if (v.is_null()) return {};
  if (!v.is_array()) return errorf("json: %s: want a list", where);
  std::vector<T> items(v.size());
  for (size_t i = 0; i < v.size(); ++i)
    if (Error e = decodeValue(v[i], items[i], where)) return e;
  out = std::move(items);
  return {};
}

template <class T>
Error decodeValue(const Json& v, std::optional<T>& out, std::string_view where) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  T value{};
  if (Error e = decodeValue(v, value, where)) return e;
  out = std::move(value);
  return {};
}

template <class T>
Error decodeValue(const Json& v, std::map<std::string, T>& out, std::string_view where) {
  if (v.is_null()) return {};
  if (!v.is_object()) return errorf("json: %s: want an object", where);
  for (auto it = v.begin(); it != v.end(); ++it) {
    T value{};
    if (Error e = decodeValue(it.value(), value, it.key())) return e;
    out[it.key()] = std::move(value);
  }
  return {};
}

// Decodes every member of obj whose key equals `key` (exactly, or else in
// any letter case) into out; the last such member wins, as in Go.
template <class T>
Error field(const Json& obj, std::string_view key, T& out) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (!equalFoldASCII(it.key(), key)) continue;
    if (it.value().is_null()) continue;
    if (Error e = decodeValue(it.value(), out, key)) return e;
  }
  return {};
}

// Checks that v is an object (null decodes to nothing) before its fields are read.
Error expectObject(const Json& v, std::string_view what);

}  // namespace skid
