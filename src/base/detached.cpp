// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/detached.h"

#include <utility>

#include "base/os/os.h"

namespace skid {

void runDetached(std::function<void()> fn) { os::runDetached(std::move(fn)); }

}  // namespace skid
