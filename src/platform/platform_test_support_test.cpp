#include "platform/platform_test_support.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace skid::platform::testing {

std::filesystem::path testBinaryDir() {
#ifdef _WIN32
  wchar_t buf[32768];
  DWORD n = GetModuleFileNameW(nullptr, buf, 32768);
  return std::filesystem::path(std::wstring(buf, n)).parent_path();
#else
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

std::filesystem::path childProgram() {
#ifdef _WIN32
  return testBinaryDir() / "skid_platform_testchild.exe";
#else
  return testBinaryDir() / "skid_platform_testchild";
#endif
}

TempDir tempDir() {
  auto d = TempDir::make("", "skid-platform-test-*");
  EXPECT_TRUE(d.has_value());
  return std::move(*d);
}

}  // namespace skid::platform::testing
