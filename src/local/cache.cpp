// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/cache.h"
#include "local/cache_internal.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "base/fsio.h"
#include "local/datadir.h"
#include "local/datadir_internal.h"

namespace skid::local {

namespace fs = std::filesystem;

namespace {

// One process-wide lock for launcher.json: two bound methods (Play and an
// install) may save at the same time, and a load must not read a file that a
// save has truncated but not yet written (it would read as the empty record
// and the next save would lose the nickname).
std::mutex& cacheMutex() {
  static std::mutex mu;
  return mu;
}

}  // namespace

Error decodeJSON(const Json& value, Cache& out) {
  if (Error err = expectObject(value, "launcher.json")) return err;
  if (value.is_null()) return {};
  if (Error err = field(value, "nickname", out.LastNickname)) return err;
  if (Error err = field(value, "game_account_id", out.GameAccountID)) return err;
  if (Error err = field(value, "install_src", out.InstallSrc)) return err;
  if (Error err = field(value, "install_disc", out.InstallDisc)) return err;
  return {};
}

std::string encodeCache(const Cache& cache) {
  Json j = Json::object();
  j["nickname"] = cache.LastNickname;
  j["game_account_id"] = cache.GameAccountID;
  if (!cache.InstallSrc.empty()) j["install_src"] = cache.InstallSrc;
  if (!cache.InstallDisc.empty()) j["install_disc"] = cache.InstallDisc;
  return encodeJSON(j);
}

std::string cachePath() { return fsio::join(dataDir(), "launcher.json"); }

Cache LoadCache() { return loadCacheAt(cachePath()); }

Cache loadCacheAt(const std::string& path) {
  Result<std::string> text;
  {
    std::lock_guard lock(cacheMutex());
    text = fsio::readFile(path);
  }
  if (!text) return {};
  auto json = parseJSON(*text);
  if (!json) return {};
  Cache cache;
  if (decodeJSON(*json, cache)) return {};
  return cache;
}

Error SaveCache(const Cache& cache) { return saveCacheAt(cachePath(), cache); }

Error UpdateCache(const std::function<void(Cache&)>& change) {
  // Beside cacheMutex, which loadCacheAt and saveCacheAt take for themselves.
  static std::mutex updates;
  std::lock_guard lock(updates);
  Cache cache = LoadCache();
  change(cache);
  return SaveCache(cache);
}

Error saveCacheAt(const std::string& path, const Cache& cache) {
  using fs::perms;
  std::string text = encodeCache(cache);
  std::lock_guard lock(cacheMutex());
  if (Error err = fsio::mkdirAll(fsio::toPath(path).parent_path(),
                                 perms::owner_all | perms::group_read | perms::group_exec |
                                     perms::others_read | perms::others_exec))
    return err;
  // Written beside the file and renamed over it: a save stopped half-way
  // (a full disk, the launcher killed) leaves the old record, not an empty
  // file that would read as no nickname.
  return fsio::replaceFile(path, text, perms::owner_read | perms::owner_write);
}

}  // namespace skid::local
