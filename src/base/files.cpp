// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/files.h"

#include <filesystem>

#include "base/fold.h"
#include "base/fsio.h"

namespace skid {

// Queries paths through the error_code form of status, so a failed query yields false instead of
// an exception, and scans name lists in order, stopping at the first equalFold match.
bool exists(const std::string& path) {
  std::error_code ec;
  auto st = std::filesystem::status(fsio::toPath(path), ec);
  return !ec && st.type() != std::filesystem::file_type::not_found;
}

bool containsFold(const std::vector<std::string>& list, const std::string& text) {
  for (const auto& item : list)
    if (equalFold(item, text)) return true;
  return false;
}

}  // namespace skid
