// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The checks under CheckFiles: only the local module and its tests (and
// benchmarks) include this.
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "base/progress.h"
#include "local/manifest.h"
#include "local/verify.h"

namespace skid::local {

using Tick = std::function<void(std::int64_t)>;

// A reader that stops when its context ends and reports the bytes read so far.
// The type keeps its given name, lower-case as it is.
struct ctxReader {
  Context ctx;
  std::ifstream* r = nullptr;
  std::int64_t n = 0;
  Tick tick;
  Result<size_t> Read(char* buffer, size_t size);
};

Result<std::vector<std::string>> checkFiles(const Context& ctx, std::string_view manifest, const std::string& gameDir,
                                            const std::string& libDir, const Progress& progress);

Result<bool> entryMatches(const Context& ctx, const manifestEntry& entry, const std::string& gameDir,
                          const std::string& libDir, const Tick& tick);

Result<bool> fileMatches(const Context& ctx, const std::string& path, const std::string& sum, std::int64_t size,
                         const Tick& tick);

// 64 lower-case hex digits, or empty text when the file can't be read.
std::string fileSHA256(const std::string& path);

// The id git gives a blob of these bytes (40 lower-case hex digits).
std::string gitBlobID(std::string_view bytes);

// Bad paths split into (what the 1.2 update carries, what only a disc restores).
std::pair<std::vector<std::string>, std::vector<std::string>> splitBadFiles(const std::vector<std::string>& bad);

}  // namespace skid::local
