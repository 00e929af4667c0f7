// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// skid-make-manifest GAMEDIR [DLLDIR]: prints the manifest of a clean game
// folder (and its runtime libraries), one "sum size path" row per file,
// sorted by path in byte order, as the launcher's built-in manifest is.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/hash.h"

namespace fs = std::filesystem;

static void add(std::vector<std::string>& rows, const fs::path& root, const std::string& prefix) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    skid::Digest d = skid::Digest::sha256();
    char buf[1 << 15];
    std::uint64_t size = 0;
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
      d.update(buf, static_cast<size_t>(in.gcount()));
      size += static_cast<std::uint64_t>(in.gcount());
    }
    rows.push_back(d.hex() + " " + std::to_string(size) + " " + prefix + "/" +
                   fs::relative(entry.path(), root).generic_string());
  }
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s GAMEDIR [DLLDIR]\n", argv[0]);
    return 2;
  }
  std::vector<std::string> rows;
  add(rows, argv[1], "game");
  if (argc > 2) add(rows, argv[2], "dlls");
  // Byte order of the path: the sum and size are fixed-width only in part, so sort on the path.
  auto path = [](const std::string& row) { return row.substr(row.find(' ', 65) + 1); };
  std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return path(a) < path(b); });
  for (const auto& r : rows) std::printf("%s\n", r.c_str());
  return 0;
}
