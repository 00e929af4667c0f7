// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/json.h"

#include <limits>
#include <stdexcept>

#include "base/quote.h"
#include "base/utf8.h"

namespace skid {
namespace {

const char* kindName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a text";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return "a number with a fraction";
    default: return "a number";
  }
}

Error typeError(const Json& v, std::string_view where, const char* want) {
  return errorf("json: cannot decode %s into %q (want %s)", kindName(v), where, want);
}

// A text as a JSON string: the library's escapes for the valid stretches,
// and each byte that isn't valid UTF-8 written as the escape \ufffd.
void encodeString(std::string& out, std::string_view s) {
  out += '"';
  size_t start = 0, i = 0;
  auto flush = [&] {
    if (i == start) return;
    std::string quoted = Json(std::string(s.substr(start, i - start))).dump();
    out.append(quoted, 1, quoted.size() - 2);
  };
  while (i < s.size()) {
    char32_t rune;
    size_t size;
    if (decodeRune(s.substr(i), rune, size)) {
      i += size;
      continue;
    }
    flush();
    out += "\\ufffd";
    start = ++i;
  }
  flush();
  out += '"';
}

void encodeValue(std::string& out, const Json& v) {
  if (v.is_object()) {
    out += '{';
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it != v.begin()) out += ',';
      encodeString(out, it.key());
      out += ':';
      encodeValue(out, it.value());
    }
    out += '}';
  } else if (v.is_array()) {
    out += '[';
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) out += ',';
      encodeValue(out, v[i]);
    }
    out += ']';
  } else if (v.is_string()) {
    encodeString(out, v.get_ref<const std::string&>());
  } else {
    out += v.dump();
  }
}

}  // namespace

Result<Json> parseJSON(std::string_view text) {
  try {
    // depth counts the containers around the one that starts.
    return Json::parse(text.begin(), text.end(), [](int depth, Json::parse_event_t event, Json&) {
      if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
          depth >= maxJSONDepth)
        throw std::length_error("exceeded max depth");
      return true;
    });
  } catch (const std::exception& e) {
    return failure(errorf("json: %s", e.what()));
  }
}

std::string toValidUTF8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t rune;
    size_t size;
    if (decodeRune(text, rune, size)) out.append(text.substr(0, size));
    else out += "\xEF\xBF\xBD";
    text.remove_prefix(size);
  }
  return out;
}

std::string encodeJSON(const Json& value) {
  std::string s;
  encodeValue(s, value);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '<') out += "\\u003c";
    else if (c == '>') out += "\\u003e";
    else if (c == '&') out += "\\u0026";
    else if (c == '\xE2' && i + 2 < s.size() && s[i + 1] == '\x80' && (s[i + 2] == '\xA8' || s[i + 2] == '\xA9')) {
      out += s[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else out += c;
  }
  return out;
}

Error decodeValue(const Json& v, std::string& out, std::string_view where) {
  if (!v.is_string()) return typeError(v, where, "a text");
  out = v.get<std::string>();
  return {};
}

Error decodeValue(const Json& v, std::int64_t& out, std::string_view where) {
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    out = v.get<std::int64_t>();
    return {};
  }
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return errorf("json: number %d out of range for %q", u, where);
    out = static_cast<std::int64_t>(u);
    return {};
  }
  return typeError(v, where, "a whole number");
}

Error decodeValue(const Json& v, bool& out, std::string_view where) {
  if (!v.is_boolean()) return typeError(v, where, "a boolean");
  out = v.get<bool>();
  return {};
}

Error decodeValue(const Json& v, double& out, std::string_view where) {
  if (!v.is_number()) return typeError(v, where, "a number");
  out = v.get<double>();
  return {};
}

Error expectObject(const Json& v, std::string_view what) {
  if (v.is_object() || v.is_null()) return {};
  return typeError(v, what, "an object");
}

}  // namespace skid
