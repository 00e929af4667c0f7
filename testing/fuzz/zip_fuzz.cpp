// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target for the zip reader: the central directory, then every
// entry read to its end (a damaged one must fail its read, never yield more
// than its recorded size), then the Windows Patch's choice of files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/zip.h"
#include "fuzz_files.h"
#include "local/patch.h"
#include "local/patch_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::put("input.zip", data, size);
  auto zip = skid::ZipArchive::open(path);
  if (!zip) return 0;
  std::vector<char> buffer(4096);
  for (const auto& entry : zip->entries()) {
    auto reader = zip->openEntry(entry);
    if (!reader) continue;
    std::uint64_t total = 0;
    for (;;) {
      auto n = (*reader)->read(buffer.data(), buffer.size());
      if (!n || *n == 0) break;
      total += *n;
      if (total > entry.size) __builtin_trap();
    }
  }
  if (auto files = skid::local::patchFiles(*zip))
    for (const auto& f : *files)
      if (!fuzz::inside(f.path)) __builtin_trap();
  return 0;
}
