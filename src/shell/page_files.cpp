// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/page_files.h"

namespace skid::shell {

PageFiles::PageFiles(const std::vector<Asset>& assets) {
  // Appended rather than "/" + path: GCC 12 at -O3 warns wrongly (-Wrestrict)
  // about the latter.
  for (const Asset& a : assets) {
    std::string key = "/";
    key += a.path;
    files_[key] = a;
  }
}

const Asset* PageFiles::find(std::string_view path) const {
  if (path.empty() || path == "/") path = "/index.html";
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second;
}

std::string_view mimeType(const Asset& asset) { return asset.mime.substr(0, asset.mime.find(';')); }

}  // namespace skid::shell
