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
  size_t given = args.is_array() ? args.size() : 0;
  if (!args.is_array() && !args.is_null()) return failure(errorf("%s: arguments must be a list", name));
  if (given != it->second.arity)
    return failure(errorf("%s takes %d argument(s), got %d", name, it->second.arity, given));
  try {
    return it->second.handler(args.is_array() ? args : Json::array());
  } catch (const std::exception& e) {
    return failure(errorf("%s: %s", name, e.what()));
  }
}

std::vector<std::string> Bindings::names() const {
  std::vector<std::string> out;
  for (const auto& [name, entry] : entries_) out.push_back(name);
  return out;
}

}  // namespace skid
