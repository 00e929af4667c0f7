// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/ignore.h"
#include "base/tempdir.h"

#include <random>
#include <utility>

#include <cstdio>

#include "base/os/os.h"

namespace skid {

Result<TempDir> TempDir::make(const std::filesystem::path& parent, std::string_view pattern) {
  std::error_code ec;
  std::filesystem::path dir = parent.empty() ? std::filesystem::temp_directory_path(ec) : parent;
  if (ec) return failure(systemError("mkdir", (os::tempDirNamed() / pattern).string(), ec));
  std::string prefix(pattern), suffix;
  if (auto star = pattern.rfind('*'); star != std::string_view::npos) {
    prefix = std::string(pattern.substr(0, star));
    suffix = std::string(pattern.substr(star + 1));
  }
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char rnd[17];
    std::snprintf(rnd, sizeof rnd, "%08x", static_cast<unsigned>(rng()));
    auto p = dir / (prefix + rnd + suffix);
    if (os::makePrivateDir(p, ec)) return TempDir(p);
    if (ec) return failure(systemError("mkdir", p.string(), ec));
  }
  return failure(errorf("mkdir %s: too many name collisions", (dir / pattern).string()));
}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    // Best effort: a leftover folder is only clutter in the temporary folder.
    ignore(remove(), "removing a temporary folder");
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

TempDir::~TempDir() { ignore(remove(), "removing a temporary folder"); }  // best effort, as above

Error TempDir::remove() {
  if (path_.empty()) return {};
  std::error_code ec = os::removeTree(path_);
  auto p = path_;
  path_.clear();
  if (ec) return systemError("remove", p.string(), ec);
  return {};
}

std::filesystem::path TempDir::keep() { return std::exchange(path_, {}); }

}  // namespace skid
