// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/datadir.h"
#include "local/datadir_internal.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/fsio.h"
#include "platform/files.h"
#include "platform/env.h"

namespace skid::local {

namespace fs = std::filesystem;
using fsio::toPath;

std::string appData() {
  if (std::string v = platform::getEnv("APPDATA"); !v.empty()) return v;
  return platform::userConfigDir();
}

std::string dataDir() { return fsio::join(appData(), "Skid LAN CE"); }

std::string DataDir() { return dataDir(); }

std::map<std::string, std::string> renamed() {
  return {{fsio::join(appData(), "Skid Native"), dataDir()}};
}

void MigrateOldNames() {
  for (const auto& [oldPath, newPath] : renamed()) moveOnce(oldPath, newPath);
}

void moveOnce(const std::string& oldPath, const std::string& newPath) {
  std::error_code ec;
  (void)fs::status(toPath(newPath), ec);
  if (!ec) return;  // the new folder is there: the old one stays where it is
  fs::rename(toPath(oldPath), toPath(newPath), ec);  // a failure is ignored
}

bool sameDir(const std::string& a, const std::string& b) {
  auto ida = platform::fileIdentity(toPath(a));
  if (!ida) return false;
  auto idb = platform::fileIdentity(toPath(b));
  if (!idb) return false;
  return *ida == *idb;
}

}  // namespace skid::local
