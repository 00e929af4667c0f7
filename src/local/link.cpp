// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/link.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <string>

#include "base/percent.h"

namespace skid::local {
namespace {

// The scheme, when text starts with one followed by ":".
std::optional<std::string_view> schemeOf(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (std::isalpha(static_cast<unsigned char>(c))) continue;
    // Allowed only after a first letter, so "1a:" has no scheme.
    if (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) continue;
    // A drive letter passes as a scheme too: "C:\Games" gives "C", which LinkEvent then turns
    // down.
    if (c == ':' && i > 0) return text.substr(0, i);
    return std::nullopt;
  }
  return std::nullopt;
}

// Checks single characters only; a "%" passes whatever follows it.
bool validUserinfo(std::string_view s) {
  for (char c : s) {
    if (std::isalnum(static_cast<unsigned char>(c))) continue;
    if (std::string_view("-._:~!$&'()*+,;=%@").find(c) != std::string_view::npos) continue;
    return false;
  }
  return true;
}

// The first value of "event" in a raw query; pairs that don't decode, or
// that hold a ";", are skipped the way a standard query parser skips them.
std::string firstEvent(std::string_view query) {
  // Stops at the first "event" that decodes, even if its value is empty: "event=&event=3" gives
  // "", while "event=%zz&event=3" gives "3".
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
    size_t eq = pair.find('=');
    // The flag is true only for query text, where "+" stands for a space.
    auto key = percentDecode(pair.substr(0, eq), true);
    auto value = percentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true);
    if (!key || !value) continue;
    if (*key == "event") return *value;
  }
  return "";
}

}  // namespace

std::optional<std::int64_t> LinkEvent(std::string_view text) {
  constexpr std::nullopt_t rejected = std::nullopt;
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return rejected;

  std::string_view rest = text, fragment;
  // The fragment is cut off before the query is looked for, since a "?" behind the "#" belongs to
  // the fragment.
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
    if (!percentDecode(fragment, false)) return rejected;
  }
  auto scheme = schemeOf(rest);
  if (!scheme || scheme->size() != 4) return rejected;
  std::string lower;
  for (char c : *scheme) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower != "skid") return rejected;
  rest.remove_prefix(scheme->size() + 1);

  std::string_view query;
  // Taken off before the host is read, so that a "/" or "@" in the query can't shift where the
  // host ends.
  if (size_t q = rest.find('?'); q != std::string_view::npos) {
    query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  if (!rest.starts_with("//")) return rejected;  // opaque form such as skid:launch has no host
  rest.remove_prefix(2);
  size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  // The last "@" ends the userinfo, which may hold others itself.
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
    if (!validUserinfo(authority.substr(0, at))) return rejected;
    authority = authority.substr(at + 1);
  }
  // An exact match, so a port, a capital letter, a trailing dot or an encoded letter makes it
  // another host.
  if (authority != "launch") return rejected;
  // The path must decode but is otherwise ignored.
  if (!percentDecode(path, false)) return rejected;

  std::string number = firstEvent(query);
  std::int64_t event = 0;
  std::string_view digits = number;
  // from_chars reads a "-" but no "+", so the plus is removed by hand: "%2B7" decodes to "+7" and
  // gives 7. signOk then keeps "+-5" from being read as -5.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), event);
  bool signOk = !(number.starts_with('+') && digits.starts_with('-'));
  // Reset here because a partial read leaves a number behind: "12abc" sets 12 but stops short of
  // the end.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || !signOk || event < 0)
    event = 0;
  return event;
}

}  // namespace skid::local
