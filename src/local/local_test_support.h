#pragma once
// Test support for src/local: environment variables set for one test and put
// back afterwards, and a fixture whose APPDATA is a fresh temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "base/fsio.h"
#include "base/scoped_env.h"
#include "base/tempdir.h"

namespace skid::local::localtest {

// The whole file, or empty text when it can't be read.
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Writes text to p, creating its folders.
inline void spit(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

using testenv::ScopedEnv;
using testenv::setEnv;

// APPDATA points at an empty temporary folder, removed after the test.
class AppDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dir = TempDir::make("", "skid-local-test-*");
    ASSERT_TRUE(dir) << dir.error().text();
    tmp_.emplace(std::move(*dir));
    root = fsio::fromPath(tmp_->path());
    env.set("APPDATA", root);
  }

  // root joined with a relative path, as UTF-8 text.
  std::string at(const std::string& rel) const { return fsio::join(root, rel); }

  std::string root;
  ScopedEnv env;

 private:
  std::optional<TempDir> tmp_;
};

}  // namespace skid::local::localtest
