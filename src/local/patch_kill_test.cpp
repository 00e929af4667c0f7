// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A Windows Patch install killed at each of its steps (a real child process,
// SIGKILL), then run again: the player's own files in the game folder are
// never touched, the folder at each step is in the state the install order
// promises, and the next install finishes the job as if nothing had happened.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "local/faults_test_support.h"
#include "local/patch.h"
#include "local/patch_internal.h"
#include "zip_maker.h"

namespace skid::local {
namespace {

using namespace faulttest;

// The player's files: a save, their own config inside "patches", a config
// of the game's. None of them is the patch's to touch.
const std::map<std::string, std::string> playerFiles = {
    {"Skid.exe", "exe"}, {"save/profile.sav", "laps"}, {"patches/user.cfg", "mine"}, {"config.ini", "fov=90"}};

class PatchKill : public ::testing::Test {
 protected:
  // The zips, made once: Python takes a while to start.
  static void SetUpTestSuite() {
    if (!testing::zipToolAvailable()) return;
    auto t = TempDir::make("", "skid-patch-kill-zips-*");
    ASSERT_TRUE(t);
    zips = new TempDir(std::move(*t));
    v1 = zips->path() / "v1.zip";
    v2 = zips->path() / "v2.zip";
    ASSERT_FALSE(testing::makeZip(v1, {{"dinput8.dll", "old"}, {"patches/a.txt", "a1"}, {"patches/gone.txt", "g1"}}));
    ASSERT_FALSE(testing::makeZip(v2, {{"dinput8.dll", "new"}, {"patches/a.txt", "a2"}, {"patches/b.txt", "b2"}}));
  }
  static void TearDownTestSuite() {
    delete zips;
    zips = nullptr;
  }

  void SetUp() override {
    if (!zips) GTEST_SKIP() << "python3 is needed to make the test zips";
    root = tmp.path();
    // The folder as the player has it: version 1.0 of the patch installed.
    pristine = root / "pristine";
    for (const auto& [name, content] : playerFiles) writeText(pristine / name, content);
    ASSERT_FALSE(InstallPatch(Context(), v1.string(), pristine.string(), "1.0.0"));
    // And as a clean install of 2.0 over it leaves it.
    fs::copy(pristine, root / "clean", fs::copy_options::recursive);
    ASSERT_FALSE(InstallPatch(Context(), v2.string(), (root / "clean").string(), "2.0.0"));
    clean = tree(root / "clean");
  }

  // A fresh copy of the pristine folder.
  fs::path gameCopy(const std::string& name) {
    fs::path g = root / name;
    fs::copy(pristine, g, fs::copy_options::recursive);
    return g;
  }

  ChildRun install(const fs::path& game, const std::string& stopAt = "") {
    return runChild({{"patch-install", v2.string(), game.string(), "2.0.0"}, stopAt});
  }

  void expectPlayerFilesIntact(const fs::path& game, const std::string& when) {
    for (const auto& [name, content] : playerFiles) EXPECT_EQ(slurp(game / name), content) << name << " " << when;
  }

  static inline TempDir* zips = nullptr;
  static inline fs::path v1, v2;
  TempDir tmp = testfiles::freshTempDir("skid-patch-kill-*");
  fs::path root, pristine;
  std::map<std::string, std::string> clean;
};

// What the game folder holds while the install is stopped at a step.
struct Stopped {
  std::string step;
  std::string dll, a, b;  // content; "" for none
  bool gone;              // the file only the old record lists is still there
  std::string version;    // the record's version
  bool staging, recordTmp;
};

const Stopped stops[] = {
    {"start", "old", "a1", "", true, "1.0.0", false, false},
    {"patch: unpacked", "old", "a1", "", true, "1.0.0", true, false},
    {"patch: moved dinput8.dll", "new", "a1", "", true, "1.0.0", true, false},
    {"patch: moved patches/a.txt", "new", "a2", "", true, "1.0.0", true, false},
    {"patch: moved patches/b.txt", "new", "a2", "b2", true, "1.0.0", true, false},
    {"patch: removed patches/gone.txt", "new", "a2", "b2", false, "1.0.0", true, false},
    {"patch: old files removed", "new", "a2", "b2", false, "1.0.0", true, false},
    {"file opened: skid-windows-patch.txt.tmp", "new", "a2", "b2", false, "1.0.0", true, true},
    {"file written: skid-windows-patch.txt.tmp", "new", "a2", "b2", false, "1.0.0", true, true},
    {"patch: record replaced", "new", "a2", "b2", false, "2.0.0", true, false},
};

TEST_F(PatchKill, TheTableHasEveryStepOfAnInstall) {
  fs::path game = gameCopy("full");
  ChildRun run = install(game);
  ASSERT_EQ(run.result, "ok") << run.output;
  std::vector<std::string> table;
  for (const auto& s : stops) table.push_back(s.step);
  EXPECT_EQ(run.steps, table) << run.output;
  EXPECT_EQ(tree(game), clean);
}

TEST_F(PatchKill, KilledAtEachStepThenRunAgain) {
  int n = 0;
  for (const auto& s : stops) {
    SCOPED_TRACE(s.step);
    fs::path game = gameCopy("game" + std::to_string(++n));
    ChildRun run = install(game, s.step);
    ASSERT_EQ(run.stoppedAt, s.step) << run.output;
    EXPECT_EQ(run.status, 128 + 9) << "killed";

    expectPlayerFilesIntact(game, "after the kill");
    EXPECT_EQ(slurp(game / "dinput8.dll"), s.dll);
    EXPECT_EQ(slurp(game / "patches/a.txt"), s.a);
    EXPECT_EQ(slurp(game / "patches/b.txt"), s.b);
    EXPECT_EQ(fs::exists(game / "patches/gone.txt"), s.gone);
    EXPECT_EQ(readPatchRecord(game.string()).first, s.version);
    EXPECT_EQ(fs::exists(game / ".skid-patch-new"), s.staging);
    EXPECT_EQ(testfiles::temporariesOf(game / "skid-windows-patch.txt").size(), s.recordTmp ? 1u : 0u);
    // The launcher's next start reads a version it can work with: the old
    // one until the record is replaced, so it offers the update again.
    EXPECT_EQ(PatchVersion(game.string()), s.version);

    // The next start installs again: the same folder as a clean install.
    ChildRun again = install(game);
    ASSERT_EQ(again.result, "ok") << again.output;
    EXPECT_EQ(tree(game), clean) << "left:\n" << show(tree(game)) << "want:\n" << show(clean);
  }
}

// Removing the patch after a stopped install: what the launcher left
// (staging folder, temporary record) goes too, the player's files stay.
TEST_F(PatchKill, KilledAtEachStepThenRemoved) {
  int n = 0;
  for (const auto& s : stops) {
    SCOPED_TRACE(s.step);
    fs::path game = gameCopy("removed" + std::to_string(++n));
    ChildRun run = install(game, s.step);
    ASSERT_EQ(run.stoppedAt, s.step) << run.output;
    ASSERT_FALSE(UninstallPatch(game.string()));
    expectPlayerFilesIntact(game, "after the removal");
    EXPECT_FALSE(fs::exists(game / "dinput8.dll"));
    EXPECT_FALSE(fs::exists(game / "skid-windows-patch.txt"));
    EXPECT_FALSE(fs::exists(game / ".skid-patch-new")) << show(tree(game));
    EXPECT_TRUE(testfiles::temporariesOf(game / "skid-windows-patch.txt").empty()) << show(tree(game));
    EXPECT_EQ(PatchVersion(game.string()), "");
  }
}

// A removal killed after each file: run again, it finishes the job.
TEST_F(PatchKill, RemovalKilledAfterEachFileThenRunAgain) {
  auto files = readPatchRecord(pristine.string()).second;
  ASSERT_EQ(files.size(), 3u);
  for (int i = 1; i <= static_cast<int>(files.size()); ++i) {
    SCOPED_TRACE(i);
    fs::path game = gameCopy("uninstall" + std::to_string(i));
    ChildSpec spec{{"patch-uninstall", game.string()}, "patch: removed ", i};
    ChildRun run = runChild(spec);
    ASSERT_FALSE(run.stoppedAt.empty()) << run.output;
    EXPECT_EQ(readPatchRecord(game.string()).first, "1.0.0") << "the record goes last";
    expectPlayerFilesIntact(game, "after the kill");
    ChildRun again = runChild({{"patch-uninstall", game.string()}});
    ASSERT_EQ(again.result, "ok") << again.output;
    std::map<std::string, std::string> want;
    for (const auto& [name, content] : playerFiles) want[name] = content;
    for (const char* d : {"save/", "patches/"}) want[d] = "";
    EXPECT_EQ(tree(game), want) << show(tree(game));
  }
}

}  // namespace
}  // namespace skid::local
#endif
