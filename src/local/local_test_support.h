// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Test support for src/local: environment variables set for one test and put
// back afterwards, and a fixture whose APPDATA is a fresh temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files_test_support.h"
#include "base/fsio.h"
#include "base/scoped_env.h"

namespace skid::local::localtest {

using testfiles::slurp;
using testfiles::writeText;

using testenv::ScopedEnv;
using testenv::setEnv;

// APPDATA points at an empty temporary folder, removed after the test.
class AppDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fsio::fromPath(tmp_.path());
    env.set("APPDATA", root);
  }

  // root joined with a relative path, as UTF-8 text.
  std::string at(const std::string& rel) const { return fsio::join(root, rel); }

  std::string root;
  ScopedEnv env;

 private:
  TempDir tmp_ = testfiles::freshTempDir("skid-local-test-*");
};

}  // namespace skid::local::localtest
