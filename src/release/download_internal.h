// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The steps of a checked download under Fetch and Download: only the release
// module and its tests include this.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/context.h"
#include "base/error.h"
#include "base/progress.h"
#include "release/release.h"

namespace skid::release {

// The progress of one download.
struct counter {
  std::int64_t n = 0;      // bytes written so far
  std::int64_t total = 0;  // the announced length; 0 or less: unknown
  Progress progress;
  // Counts one written block and reports n × 0.9 / total when total is known.
  void write(std::size_t size);
};

// The download with its retries, and the destination removed when it fails.
Error download(const Context& ctx, const skid::release::Asset& asset, const std::string& dest,
               const Progress& progress, const FetchOptions& options);

}  // namespace skid::release
