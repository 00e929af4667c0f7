#pragma once
// Zips for tests, written by Python's zipfile (testing/make-zip.py) so that
// the archives come from a real tool. Where Python is missing (the Windows
// build under Wine), available() is false and such tests skip.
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

bool zipToolAvailable();
Error makeZip(const std::filesystem::path& out, const std::vector<ZipItem>& items, bool zip64 = false);

}  // namespace skid::testing
