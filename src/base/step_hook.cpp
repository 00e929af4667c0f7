// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/step_hook_internal.h"

#include <atomic>

namespace skid::stephook {

namespace {
std::atomic<Hook> current{nullptr};
}  // namespace

void set(Hook hook) { current.store(hook); }

void at(std::string_view step) {
  if (Hook hook = current.load(std::memory_order_relaxed)) hook(step);
}

}  // namespace skid::stephook
