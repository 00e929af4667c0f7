#pragma once
// Shared by the platform tests.
#include <filesystem>
#include <string>

#include "base/tempdir.h"

namespace skid::platform::testing {

// The folder of the running test binary, where the child program lies.
std::filesystem::path testBinaryDir();
// The child program of the process tests (testchild/main.cpp).
std::filesystem::path childProgram();
// A fresh temporary folder, removed with the returned value.
TempDir tempDir();

}  // namespace skid::platform::testing
