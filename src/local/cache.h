// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The launcher cache: launcher.json in the data folder. Every load
// reads the file, every save writes the whole file; loads never fail.
#include <cstdint>
#include <functional>
#include <string>

#include "base/error.h"
#include "base/json.h"

namespace skid::local {

struct Cache {
  std::string LastNickname;       // "nickname", always written
  std::int64_t GameAccountID = 0;  // "game_account_id", always written
  std::string InstallSrc;         // "install_src", written when non-empty
  std::string InstallDisc;        // "install_disc", written when non-empty; never set here
  bool operator==(const Cache&) const = default;
};

// Decodes a cache record with the rules of base/json.h; on an error the
// record may hold the fields decoded before it (loadCacheAt throws it away).
Error decodeJSON(const Json& value, Cache& out);

// The operations keep their given names; their bodies, by path, are
// loadCacheAt and saveCacheAt (cache_internal.h).
// loadCacheAt(cachePath()).
Cache LoadCache();
// saveCacheAt(cachePath(), cache).
Error SaveCache(const Cache& cache);
// Loads the record, lets change edit it and saves it, with no other update in
// between: two updates that overlap (Play's nickname, an install's source)
// each keep the other's fields.
Error UpdateCache(const std::function<void(Cache&)>& change);

}  // namespace skid::local
