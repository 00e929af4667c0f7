// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target for the settings file: loading any file, then saving a
// change into it and loading again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "local/settings_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skid::local;
  const std::string path = fuzz::put("settings.ini", data, size);
  auto read = loadSettingsAt(path);
  if (!read) __builtin_trap();
  const Settings& loaded = *read;
  for (const auto& [name, value] : loaded)
    if (value.find('\n') != std::string::npos) __builtin_trap();

  // A change to one setting in each section, and one removed: what is read
  // back is what was saved, and the rest stays as it was.
  Settings changes{{"Relay", "fuzz.invalid:1"}, {"DrawDistance", "2.5"}, {"ShowFPS", ""}};
  if (saveSettingsAt(path, changes)) return 0;
  auto reread = loadSettingsAt(path);
  if (!reread) __builtin_trap();
  Settings& again = *reread;
  if (again["Relay"] != "fuzz.invalid:1" || again["DrawDistance"] != "2.5" || again.contains("ShowFPS"))
    __builtin_trap();
  for (const auto& [name, value] : loaded)
    if (!changes.contains(name) && again[name] != value) __builtin_trap();
  return 0;
}
