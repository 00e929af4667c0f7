// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bindings.h"

namespace skid {

void Bindings::add(const std::string& name, size_t arity, Handler handler) {
  entries_[name] = Entry{arity, std::move(handler)};
}

std::string Bindings::argName(const std::string& name, size_t index) {
  return sprintf("argument %d of %s", index + 1, name);
}

Result<Json> Bindings::call(const std::string& name, const Json& args) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) return failure(errorf("unknown operation %q", name));
  if (args.size() != it->second.arity)
    return failure(errorf("%s takes %d argument(s), got %d", name, it->second.arity, args.size()));
  return it->second.handler(args);
}

std::vector<std::string> Bindings::names() const {
  std::vector<std::string> out;
  for (const auto& [name, entry] : entries_) out.push_back(name);
  return out;
}

}  // namespace skid
