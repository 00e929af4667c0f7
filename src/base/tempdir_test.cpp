#include "base/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "base/scoped_env.h"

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

// A system temporary folder that isn't there is the file system's error,
// not an exception from inside the helper.
TEST(TempDir, MissingSystemTemporaryFolderIsAnError) {
  const std::string missing = (fs::current_path() / "no-such-temporary-folder").string();
  Result<TempDir> dir = std::unexpected(Error());
  {
    testenv::ScopedEnv env;
    for (const char* name : {"TMPDIR", "TMP", "TEMP"}) env.set(name, missing);
    EXPECT_NO_THROW(dir = TempDir::make("", "x-*"));
  }
  ASSERT_FALSE(dir);
  EXPECT_TRUE(dir.error()) << "a null error";
  EXPECT_NE(dir.error().text().find("no-such-temporary-folder"), std::string::npos) << dir.error().text();
}

#ifndef _WIN32
// Owner-only from the moment it exists, whatever the umask lets through.
TEST(TempDir, CreatedOwnerOnly) {
  const mode_t old = ::umask(0);
  auto dir = TempDir::make("", "skid-test-*");
  ::umask(old);
  ASSERT_TRUE(dir) << dir.error().text();
  struct stat st {};
  ASSERT_EQ(::stat(dir->path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}
#endif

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
