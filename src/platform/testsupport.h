#pragma once
// Shared by the platform tests.
#include <filesystem>
#include <string>

namespace skid::platform::testing {

// The folder of the running test binary, where the child program lies.
std::filesystem::path testBinaryDir();
// The child program of the process tests (testchild/main.cpp).
std::filesystem::path childProgram();

}  // namespace skid::platform::testing
