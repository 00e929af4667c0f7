// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A temporary folder that is removed with everything in it when the owning
// value goes away, on every way out of the scope that made it.
#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace skid {

class TempDir {
 public:
  // Creates a new folder in `parent` (the system's temporary folder when
  // empty) named after `pattern`, whose last "*" is replaced by random text
  // ("skid-install-*" → "skid-install-3fa9c1d2"); mode 0700.
  static Result<TempDir> make(const std::filesystem::path& parent, std::string_view pattern);

  TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TempDir& operator=(TempDir&& other) noexcept;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }
  // Removes the folder now; later calls and the destructor do nothing.
  Error remove();
  // Leaves the folder in place for good; gives its path.
  std::filesystem::path keep();

 private:
  explicit TempDir(std::filesystem::path p) : path_(std::move(p)) {}
  std::filesystem::path path_;
};

}  // namespace skid
