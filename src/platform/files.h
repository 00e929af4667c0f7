// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Files as the system keeps them.
//
//   fileIdentity(path)   the same value for the same file however it's named
//   createNewFile(path)  an empty file that nothing may stand in place of
//   userConfigDir()      the per-user configuration folder
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/error.h"

namespace skid::platform {

// Identity of a file-system object: the same object gives the same value
// however its path is spelled (volume serial + file index on Windows,
// st_dev + st_ino elsewhere).
struct FileID {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileID&) const = default;
};
// Follows links. An error when the path can't be examined.
Result<FileID> fileIdentity(const std::filesystem::path& path);

// Creates an empty file that must not exist yet (owner-only and executable
// where files carry modes). Whatever is in its place, a link included, makes
// it fail instead of being followed or overwritten.
Error createNewFile(const std::filesystem::path& path);

// The per-user configuration folder (%AppData% on Windows, $XDG_CONFIG_HOME
// or ~/.config elsewhere); empty when there is none.
std::string userConfigDir();

}  // namespace skid::platform
