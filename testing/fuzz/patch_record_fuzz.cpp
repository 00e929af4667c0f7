// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target for the Windows Patch's record file (a version line, then
// the names of the installed files).
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "local/patch.h"
#include "local/patch_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skid::local;
  fuzz::put(patchRecordName, data, size);
  const std::string dir = fuzz::folder().string();
  auto [version, files] = readPatchRecord(dir);
  if (version.find('\n') != std::string::npos) __builtin_trap();
  // The recorded names are removed from the game folder later: none may
  // reach outside it.
  for (const auto& f : files)
    if (!fuzz::inside(f) || f.find('\n') != std::string::npos) __builtin_trap();
  PatchVersion(dir);
  PatchItems(dir);
  return 0;
}
