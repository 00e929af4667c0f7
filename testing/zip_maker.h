// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Zips for tests, written by Python's zipfile (testing/make-zip.py) so that
// the archives come from a real tool. The Windows build, under Wine with no
// Python, writes them with zlib instead (no Zip64 there). Where Python is
// missing on Linux, zipToolAvailable() is false and such tests skip.
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"

namespace skid::testing {

struct ZipItem {
  std::string name;  // written exactly as given
  std::string data;
  bool store = false;
};

// Whether zips (with Zip64 records, when asked) can be made here.
bool zipToolAvailable(bool zip64 = false);
Error makeZip(const std::filesystem::path& out, const std::vector<ZipItem>& items, bool zip64 = false);

}  // namespace skid::testing
