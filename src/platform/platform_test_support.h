// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared by the platform tests.
#include <filesystem>
#include <string>

#include "base/tempdir.h"

namespace skid::platform::testing {

// The child program of the process tests (testing/test_child).
std::filesystem::path childProgram();
// A fresh temporary folder, removed with the returned value.
TempDir tempDir();

}  // namespace skid::platform::testing
