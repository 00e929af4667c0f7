// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The table of operations the page can call: name → handler. Each area of
// the application adds its operations; the shell calls them by name with
// the page's arguments as a JSON array.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json.h"

namespace skid {

class Bindings {
 public:
  using Handler = std::function<Result<Json>(const Json& args)>;

  // fn takes the operation's arguments as C++ values (decoded from the
  // page's JSON) and returns nothing, an Error, a value, or a Result.
  template <class... A, class F>
  void bind(const std::string& name, F fn) {
    signatures_[name] = {argKind<std::decay_t<A>>()...};
    add(name, sizeof...(A), [name, fn = std::move(fn)](const Json& args) -> Result<Json> {
      std::tuple<std::decay_t<A>...> values;
      Error err;
      size_t index = 0;
      std::apply(
          [&](auto&... v) {
            ((err ? void() : void(err = decodeValue(args[index], v, argName(name, index))), ++index), ...);
          },
          values);
      if (err) return failure(err);
      if constexpr (std::is_void_v<decltype(std::apply(fn, std::move(values)))>) {
        std::apply(fn, std::move(values));
        return Json();
      } else {
        return toResult(std::apply(fn, std::move(values)));
      }
    });
  }

  // Runs one operation with the page's arguments, a JSON array (the bridge,
  // shell/bridge.h, has checked the call and catches what a handler throws).
  // Unknown names, a wrong number of arguments and arguments of the wrong
  // type are errors.
  Result<Json> call(const std::string& name, const Json& args) const;
  std::vector<std::string> names() const;
  // Each operation's argument kinds, by name: what the page's own list of the
  // operations is written from and checked against.
  const std::map<std::string, std::vector<std::string>>& signatures() const { return signatures_; }

  // The kind of an argument as the page sees it. A new argument type names
  // its kind here, or the bind does not compile.
  template <class T>
  static constexpr const char* argKind() {
    if constexpr (std::is_same_v<T, std::string>) return "text";
    else if constexpr (std::is_same_v<T, bool>) return "boolean";
    else if constexpr (std::is_same_v<T, std::int64_t>) return "integer";
    else if constexpr (std::is_same_v<T, double>) return "number";
    else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) return "textMap";
    else static_assert(sizeof(T) == 0, "name the page's kind of this argument type");
  }

 private:
  struct Entry {
    size_t arity;
    Handler handler;
  };
  void add(const std::string& name, size_t arity, Handler handler);
  static std::string argName(const std::string& name, size_t index);

  template <class R>
  static Result<Json> toResult(R&& r) {
    using T = std::decay_t<R>;
    if constexpr (std::is_same_v<T, Error>) {
      if (r) return failure(r);
      return Json();
    } else if constexpr (requires { typename T::error_type; }) {
      if (!r) return failure(r.error());
      if constexpr (std::is_void_v<typename T::value_type>) return Json();
      else return toJson(*r);
    } else {
      return toJson(std::forward<R>(r));
    }
  }
  // Like Json(v), with an empty optional as null.
  template <class V>
  static Json toJson(const V& v) {
    if constexpr (requires { v.has_value(); *v; }) return v ? Json(*v) : Json();
    else return Json(v);
  }
  std::map<std::string, Entry> entries_;
  std::map<std::string, std::vector<std::string>> signatures_;
};

}  // namespace skid
