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
// record may hold the fields decoded before it (loadCache throws it away).
Error decodeJSON(const Json& value, Cache& out);
// The exact compact encoding of launcher.json: keys in table order, the
// install fields only when non-empty, <, > and & as \u escapes, no final
// line break.
std::string encodeCache(const Cache& cache);

// dataDir joined with "launcher.json".
std::string cachePath();
// loadCache(cachePath()).
Cache LoadCache();
// The record in the file at path; the empty record when the file is missing,
// unreadable or can't be decoded as a whole.
Cache loadCache(const std::string& path);
// saveCache(cachePath(), cache).
Error SaveCache(const Cache& cache);
// Creates the folder of path (mode 0755), writes the encoding to path +
// ".tmp" (mode 0600) and renames it over path, so that the file holds the old
// record or the new one, never a part; the temporary file is removed when
// either step fails. Saves and loads within this process are serialised.
Error saveCache(const std::string& path, const Cache& cache);
// Loads the record, lets change edit it and saves it, with no other update in
// between: two updates that overlap (Play's nickname, an install's source)
// each keep the other's fields.
Error UpdateCache(const std::function<void(Cache&)>& change);

}  // namespace skid::local
