// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Test support: a fresh temporary folder for a test, and whole-file writes
// and reads.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/tempdir.h"

namespace skid::testfiles {

// A new temporary folder named after `pattern` (see TempDir::make), removed
// with the returned value. Throws when none can be made: GoogleTest reports
// that as the test's failure, from a fixture's constructor or SetUp alike,
// so a test never goes on with an empty path.
inline TempDir freshTempDir(std::string_view pattern) {
  auto dir = TempDir::make("", pattern);
  if (!dir) throw std::runtime_error("no temporary folder: " + dir.error().text());
  return std::move(*dir);
}

// Writes text to p as it is, creating its folders.
inline void writeText(const std::filesystem::path& p, std::string_view text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The whole file, or empty text when it can't be read.
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporaries a save of `file` through fsio::replaceFile left beside it
// (file + "." + random digits + ".tmp"), by name.
inline std::vector<std::string> temporariesOf(const std::filesystem::path& file) {
  std::vector<std::string> found;
  const std::string name = file.filename().string();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() > name.size() + 5 && entry.starts_with(name + ".") && entry.ends_with(".tmp")) found.push_back(entry);
  }
  return found;
}

}  // namespace skid::testfiles
