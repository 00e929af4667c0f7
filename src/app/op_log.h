// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The log's lines for the page's operations that do something the player
// may ask about: a line when one starts and one when it ends, with its
// duration and its result or error text. The operations' arguments stay
// out (a nickname, a folder with the player's name in it).
//
//   logged(name, fn)             fn with the same arguments, logging its start and end
//   bindLogged<A...>(t, name, fn)  t.bind<A...>(name, fn) with fn logged under that name
#include <chrono>
#include <string>
#include <type_traits>
#include <utility>

#include "app/bindings.h"
#include "base/error.h"
#include "base/startup_log.h"

namespace skid {

// How an operation ended, for the log: "ok" or "failed: <error text>".
inline std::string outcome(const Error& err) { return err ? "failed: " + err.text() : "ok"; }
template <class T>
std::string outcome(const Result<T>& r) {
  return r ? "ok" : "failed: " + r.error().text();
}

// "<name> ended after 1.25 s: ok".
std::string endLine(const std::string& name, std::chrono::steady_clock::duration took, const std::string& result);

template <class F>
auto logged(std::string name, F fn) {
  return [name = std::move(name), fn = std::move(fn)](auto&&... args) {
    startup_log::write(name + " started");
    auto begun = std::chrono::steady_clock::now();
    auto result = fn(std::forward<decltype(args)>(args)...);
    startup_log::write(endLine(name, std::chrono::steady_clock::now() - begun, outcome(result)));
    return result;
  };
}

template <class... A, class F>
void bindLogged(Bindings& t, const std::string& name, F fn) {
  t.bind<A...>(name, logged(name, std::move(fn)));
}

}  // namespace skid
