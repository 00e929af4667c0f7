// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The launcher killed (a real child process, SIGKILL) in the middle of a
// settings save, a cache save or a download: the next start reads the old
// file or the new one, never a part, and what the killed process left
// (a temporary file, a part of a download) doesn't get in the next run's way.
#ifndef _WIN32
#include <gtest/gtest.h>

#include "base/hash.h"
#include "file_host.h"
#include "local/cache.h"
#include "local/cache_internal.h"
#include "local/faults_test_support.h"
#include "local/settings_internal.h"

namespace skid::local {
namespace {

using namespace faulttest;

class SaveKill : public ::testing::Test {
 protected:
  TempDir tmp = testfiles::freshTempDir("skid-save-kill-*");
  fs::path root = tmp.path();
};

TEST_F(SaveKill, SettingsSaveKilledAtEachStep) {
  const std::string old = "; the player's comment\r\nRelay=on\n[Tweaks]\nGraphics.Render.PostProcess.HDR.Bloom.Enable=1\n";
  const std::string steps[] = {"start", "file opened: settings.ini.tmp", "file written: settings.ini.tmp"};
  int n = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step);
    fs::path file = root / std::to_string(++n) / "settings.ini";
    writeText(file, old);
    ChildRun run = runChild({{"settings-save", file.string(), "Relay=off", "SkipIntro=1"}, step});
    ASSERT_EQ(run.stoppedAt, step) << run.output;

    EXPECT_EQ(slurp(file), old) << "the old file, whole";
    auto loaded = loadSettingsAt(file.string());
    EXPECT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded.value_or(Settings{}), (Settings{{"Relay", "on"}, {"Bloom", "1"}}));

    // The next save is not bothered by what the killed one left.
    ASSERT_FALSE(saveSettingsAt(file.string(), {{"Relay", "off"}}));
    EXPECT_EQ(loadSettingsAt(file.string()).value_or(Settings{}), (Settings{{"Relay", "off"}, {"Bloom", "1"}}));
    EXPECT_TRUE(slurp(file).starts_with("; the player's comment\r\n"));
    EXPECT_TRUE(testfiles::temporariesOf(file).empty());
  }
}

TEST_F(SaveKill, CacheSaveKilledAtEachStep) {
  const Cache old{"Ace", 7, "D:\\", ""};
  const Cache saved{"Bolt", 9, "D:\\", ""};
  // Prefixes: whether the cache goes through a temporary file or not, the
  // kill comes right after the file is opened, then after it is written.
  const std::string steps[] = {"start", "file opened: launcher.json", "file written: launcher.json"};
  int n = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step);
    fs::path file = root / std::to_string(++n) / "launcher.json";
    ASSERT_FALSE(saveCacheAt(file.string(), old));
    ChildRun run = runChild({{"cache-save", file.string(), "Bolt", "9"}, step});
    ASSERT_FALSE(run.stoppedAt.empty()) << run.output;

    Cache next = loadCacheAt(file.string());
    EXPECT_TRUE(next == old || next == saved) << "the next start reads \"" << next.LastNickname << "\" "
                                              << next.GameAccountID << ", file: " << slurp(file);

    ASSERT_FALSE(saveCacheAt(file.string(), saved));
    EXPECT_EQ(loadCacheAt(file.string()), saved);
    EXPECT_TRUE(testfiles::temporariesOf(file).empty());
  }
}

TEST_F(SaveKill, DownloadKilledHalfWayThenRunAgain) {
  testing::FileHost host;
  std::string content(1 << 20, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 4096);
  // The first run gets half the file and no more, so that the block it is
  // killed after is a part of the file however fast the bytes come in.
  testing::Route halfway;
  halfway.body = content;
  halfway.stall = true;
  host.put("/patch.zip", halfway);
  const fs::path dest = root / "skid-patch-1" / "patch.zip";
  fs::create_directories(dest.parent_path());
  const std::vector<std::string> args = {"download", host.url("/patch.zip"), dest.string(),
                                         std::to_string(content.size()), sha256Hex(content)};

  ChildRun run = runChild({args, "download: block written"});
  ASSERT_EQ(run.stoppedAt, "download: block written") << run.output;
  // A part of the file stays in its folder: the launcher's folders are new
  // ones for every download, so nothing ever reads it.
  EXPECT_GT(fs::file_size(dest), 0u);
  EXPECT_LT(fs::file_size(dest), content.size());

  host.put("/patch.zip", content);
  ChildRun again = runChild({args});
  ASSERT_EQ(again.result, "ok") << again.output;
  EXPECT_EQ(slurp(dest), content);
}

}  // namespace
}  // namespace skid::local
#endif
