// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The cache file's parts under LoadCache and SaveCache, by path: only the
// local module and its tests include this.
#include <cstdint>
#include <functional>
#include <string>

#include "base/error.h"
#include "base/json.h"
#include "local/cache.h"

namespace skid::local {

// The exact compact encoding of launcher.json: keys in table order, the
// install fields only when non-empty, <, > and & as \u escapes, no final
// line break.
std::string encodeCache(const Cache& cache);

// dataDir joined with "launcher.json".
std::string cachePath();

// The record in the file at path; the empty record when the file is missing,
// unreadable or can't be decoded as a whole.
Cache loadCacheAt(const std::string& path);

// Creates the folder of path (mode 0755), writes the encoding to path +
// ".tmp" (mode 0600) and renames it over path, so that the file holds the old
// record or the new one, never a part; the temporary file is removed when
// either step fails. Saves and loads within this process are serialised.
Error saveCacheAt(const std::string& path, const Cache& cache);

}  // namespace skid::local
