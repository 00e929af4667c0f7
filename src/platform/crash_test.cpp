// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/crash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <algorithm>
#include <vector>

#include "base/fsio.h"
#include "base/tempdir.h"
#include "base/os/os.h"
#include "platform/env.h"

namespace skid::platform {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) { return fsio::readFile(fsio::fromPath(p)).value_or(""); }

// The folder a crash test works in. A death test's child may run the test
// from its start again (Windows always does): it takes the folder its
// parent made, from the environment, instead of making one of its own.
class CrashFolder {
 public:
  CrashFolder() {
    if (std::string given = getEnv(kVariable); !given.empty()) {
      path_ = fsio::toPath(given);
      return;
    }
    auto made = TempDir::make("", "skid-crash-*");
    if (!made) return;
    made_.emplace(std::move(*made));
    path_ = made_->path();
    os::setEnv(kVariable, fsio::fromPath(path_));
  }
  ~CrashFolder() {
    if (made_) os::setEnv(kVariable, std::nullopt);
  }
  const fs::path& path() const { return path_; }

 private:
  static constexpr const char* kVariable = "SKID_CRASH_TEST_DIR";
  std::optional<TempDir> made_;
  fs::path path_;
};

// A crash in a child process leaves its trace (Windows: a minidump; Linux:
// the signal and a backtrace in the log) and the note naming it; the next
// start takes the note once, and the latest crash stays named after that.
TEST(CrashDeathTest, LeavesItsTraceAndANoteTakenOnce) {
  CrashFolder dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string data = fsio::fromPath(dir.path());
  const std::string log = fsio::fromPath(dir.path() / "launcher.log");
  std::ofstream(dir.path() / "launcher.log") << "before the crash\n";

  EXPECT_DEATH(
      {
        installCrashHandler(data, log);
        crashNow();
      },
      "");

  std::string left = lastCrashFile(data);
  ASSERT_FALSE(left.empty());
#ifdef _WIN32
  EXPECT_EQ(fsio::toPath(left).parent_path(), dir.path());
  EXPECT_EQ(fsio::toPath(left).extension(), ".dmp");
  ASSERT_TRUE(fs::exists(fsio::toPath(left)));
  // A minidump starts with its signature.
  EXPECT_EQ(slurp(fsio::toPath(left)).substr(0, 4), "MDMP");
#else
  EXPECT_EQ(left, log);
  std::string text = slurp(log);
  EXPECT_NE(text.find("before the crash\nthe launcher stopped unexpectedly: SIGSEGV (signal 11), backtrace:\n"),
            std::string::npos)
      << text;
  // Frames of this test program, one a line.
  EXPECT_NE(text.find("skid_platform_test"), std::string::npos) << text;
#endif

  EXPECT_EQ(takeCrashNote(data), left);
  EXPECT_EQ(takeCrashNote(data), "");
  EXPECT_EQ(lastCrashFile(data), left);
}

#ifdef _WIN32
// Only the newest dumps stay.
TEST(CrashDeathTest, KeepsTheNewestDumps) {
  CrashFolder dir;
  ASSERT_FALSE(dir.path().empty());
  for (const char* old : {"crash-20200101-000000.dmp", "crash-20200102-000000.dmp", "crash-20200103-000000.dmp"})
    std::ofstream(dir.path() / old) << "old";
  const std::string data = fsio::fromPath(dir.path());
  EXPECT_DEATH(
      {
        installCrashHandler(data, "");
        crashNow();
      },
      "");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().extension() == ".dmp") left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), static_cast<size_t>(kCrashDumpsKept));
  EXPECT_EQ(left[0], "crash-20200102-000000.dmp");
  EXPECT_EQ(left[1], "crash-20200103-000000.dmp");
}
#endif

}  // namespace
}  // namespace skid::platform
