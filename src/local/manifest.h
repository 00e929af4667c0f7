// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Manifests of the game's files: "sum size path" rows, and the one built
// into the launcher.
#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"

namespace skid::local {

// manifestFile and manifestEntry keep their given names, lower-case though they are types.
// One acceptable file: its path ("game/..." or "dlls/..."), SHA-256 and size.
struct manifestFile {
  std::string path;
  std::string sum;
  std::int64_t size = 0;
  bool operator==(const manifestFile&) const = default;
};
// The candidates of one entry; any one of them satisfies it. The first is
// its representative (its path is reported, its size weighs in progress).
using manifestEntry = std::vector<manifestFile>;

// The five language texts; any one satisfies the language entry.
extern const std::vector<std::string> languageFiles;
// The files the 1.2 update carries, relative to the game folder.
extern const std::vector<std::string> update12Files;

// The built-in manifest text, and the two version constants built with it.
std::string_view manifestText();
std::string skid10Digest();
manifestFile skid12Alternative();

Result<std::vector<manifestEntry>> parseManifest(std::string_view text);
// Without the "dlls/" rows, the language rows joined into one, and the
// second accepted executable added.
std::string windowsManifest(std::string_view text);
std::string gameManifest();

}  // namespace skid::local
