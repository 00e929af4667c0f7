#include "platform/platform_test_support.h"

#include <gtest/gtest.h>

namespace skid::platform::testing {

std::filesystem::path childProgram() { return SKID_TEST_CHILD; }

TempDir tempDir() {
  auto d = TempDir::make("", "skid-platform-test-*");
  EXPECT_TRUE(d.has_value());
  return std::move(*d);
}

}  // namespace skid::platform::testing
