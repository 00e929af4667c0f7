// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decoding the service's JSON records: an object (null decodes to nothing)
// whose keys go to fields, matched as base/json.h's field() does.
#include <string_view>
#include <utility>

#include "base/json.h"

namespace skid::online {

inline Error decodeFields(const Json&) { return {}; }

template <class T, class... Rest>
Error decodeFields(const Json& v, std::string_view key, T& out, Rest&&... rest) {
  if (Error e = field(v, key, out)) return e;
  return decodeFields(v, std::forward<Rest>(rest)...);
}

// decodeRecord(v, "user", "id", out.ID, "name", out.Name, ...)
template <class... Fields>
Error decodeRecord(const Json& v, std::string_view what, Fields&&... fields) {
  if (Error e = expectObject(v, what)) return e;
  if (v.is_null()) return {};
  return decodeFields(v, std::forward<Fields>(fields)...);
}

}  // namespace skid::online
