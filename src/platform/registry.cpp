// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <mutex>

#include "platform/registry.h"

namespace skid::platform {

// Each platform provides the system registry.
std::shared_ptr<const Registry> systemRegistry();

namespace {
std::mutex mu;
std::shared_ptr<const Registry>& current() {
  static std::shared_ptr<const Registry> r;
  return r;
}
}  // namespace

const Registry& registry() {
  std::lock_guard lock(mu);
  if (!current()) current() = systemRegistry();
  return *current();
}

ScopedRegistry::ScopedRegistry(std::shared_ptr<const Registry> fake) {
  std::lock_guard lock(mu);
  previous_ = std::move(current());
  current() = std::move(fake);
}

ScopedRegistry::~ScopedRegistry() {
  std::lock_guard lock(mu);
  current() = std::move(previous_);
}

}  // namespace skid::platform
