// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Dropping an error on purpose. Where a failure changes nothing for the
// player (a leftover temporary folder, a cache entry not written), the
// code says so by name and why, and the error still reaches the launcher's
// log (base/startup_log.h) for whoever reads it later.
//
//   ignore(err, why)     logs "<why> (ignored): <text>" when err is an error
//   ignore(result, why)  the same for a Result's error; a value is dropped
#include <string_view>

#include "base/error.h"

namespace skid {

void ignore(const Error& err, std::string_view why);

template <class T>
void ignore(const Result<T>& result, std::string_view why) {
  if (!result) ignore(result.error(), why);
}

}  // namespace skid
