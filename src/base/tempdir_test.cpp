#include "base/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace skid {
namespace {

namespace fs = std::filesystem;

TEST(TempDir, RemovedWithContentOnEveryWayOut) {
  fs::path kept;
  {
    auto dir = TempDir::make("", "skid-test-*");
    ASSERT_TRUE(dir) << dir.error().text();
    kept = dir->path();
    EXPECT_EQ(kept.filename().string().rfind("skid-test-", 0), 0u);
    fs::create_directories(kept / "a" / "b");
    std::ofstream(kept / "a" / "b" / "f.txt") << "x";
    TempDir moved = std::move(*dir);  // ownership moves; only the last owner removes
    EXPECT_TRUE(fs::exists(kept / "a" / "b" / "f.txt"));
  }
  EXPECT_FALSE(fs::exists(kept));
}

TEST(TempDir, MissingParentIsAnError) {
  auto dir = TempDir::make("/nonexistent-parent-for-test", "x-*");
  ASSERT_FALSE(dir);
  EXPECT_TRUE(isNotExist(dir.error()));
}

TEST(TempDir, KeptFolderStays) {
  fs::path kept;
  {
    auto dir = TempDir::make("", "skid-test-*");
    ASSERT_TRUE(dir) << dir.error().text();
    kept = dir->keep();
    EXPECT_TRUE(dir->path().empty());
  }
  EXPECT_TRUE(fs::is_directory(kept));
  fs::remove_all(kept);
}

}  // namespace
}  // namespace skid
