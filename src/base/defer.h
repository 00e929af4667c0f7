// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Runs a function when the scope ends, however it ends.
#include <functional>

namespace skid {

struct Defer {
  std::function<void()> fn;
  explicit Defer(std::function<void()> f) : fn(std::move(f)) {}
  Defer(const Defer&) = delete;
  Defer& operator=(const Defer&) = delete;
  ~Defer() {
    if (fn) fn();
  }
};

}  // namespace skid
