// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/platform_test_support.h"

#include <gtest/gtest.h>

#include "base/files_test_support.h"

namespace skid::platform::testing {

std::filesystem::path childProgram() { return SKID_TEST_CHILD; }

TempDir tempDir() { return testfiles::freshTempDir("skid-platform-test-*"); }

}  // namespace skid::platform::testing
