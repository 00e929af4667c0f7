// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/verify.h"
#include "local/verify_internal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/files_test_support.h"
#include "base/fsio.h"
#include "reference_game.h"

namespace skid::local {
namespace {

namespace fs = std::filesystem;
using testing::ExeForm;

class VerifyTest : public ::testing::Test {
 protected:
  // A fresh reference game; a table test calls it again for each case.
  void SetUp() override {
    game = tmp.path() / "game";
    fs::remove_all(game);
    ASSERT_FALSE(testing::writeReferenceGame(game));
  }
  Result<std::vector<std::string>> check(std::string_view manifest, const std::string& libDir = "",
                                         const Progress& progress = nullptr) {
    return checkFiles(Context(), manifest, game.string(), libDir, progress);
  }
  TempDir tmp = testfiles::freshTempDir("skid-verify-*");
  fs::path game;
};

TEST_F(VerifyTest, ReferenceGameAndItsDamage) {
  using Change = std::function<void(const fs::path&)>;
  auto write = [](const char* rel, std::string content) {
    return [=](const fs::path& g) { ASSERT_FALSE(testing::writeFileAt(g / rel, content)); };
  };
  auto remove = [](const char* rel) { return [=](const fs::path& g) { fs::remove(g / rel); }; };
  struct Case {
    const char* what;
    std::vector<Change> changes;
    std::vector<std::string> bad;
  } cases[] = {
      {"clean", {}, {}},
      {"second 1.2 executable", {write("Skid.exe", testing::referenceExe(ExeForm::V12Alt))}, {}},
      {"1.0 executable", {write("Skid.exe", testing::referenceExe(ExeForm::V10))}, {"game/Skid.exe"}},
      {"another language only",
       {remove("english.txt"), write("German.txt", testing::referenceContent("game/German.txt"))},
       {}},
      {"no language", {remove("english.txt")}, {"game/english.txt"}},
      {"missing, wrong size and wrong content",
       {remove("cache/root.pak"), write("binkw32.dll", "short"),
        [](const fs::path& g) {
          std::fstream f(g / "levels/Alpine/Level.level", std::ios::in | std::ios::out | std::ios::binary);
          f.seekp(-1, std::ios::end);
          f.put('\x7f');
        }},
       {"game/binkw32.dll", "game/cache/root.pak", "game/levels/Alpine/Level.level"}},
      {"a folder where a file belongs", {remove("cache/boot.pak"), [](const fs::path& g) { fs::create_directory(g / "cache/boot.pak"); }},
       {"game/cache/boot.pak"}},
  };
  for (const auto& c : cases) {
    SetUp();
    for (const auto& change : c.changes) change(game);
    auto bad = check(gameManifest());
    ASSERT_TRUE(bad) << c.what;
    EXPECT_EQ(*bad, c.bad) << c.what;
  }
}

TEST_F(VerifyTest, LibraryRowsNeedTheLibraryFolderOnlyWhenGiven) {
  // The full manifest lists all five language texts as entries of their own.
  std::string manifest(manifestText());
  fs::path dlls = tmp.path() / "dlls";
  auto bad = check(manifest);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->size(), 4u) << "four language texts an install doesn't have; no dlls rows";
  bad = check(manifest, dlls.string());
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->size(), 7u);
  ASSERT_FALSE(testing::writeReferenceDlls(dlls));
  EXPECT_EQ(check(manifest, dlls.string())->size(), 4u);
}

TEST_F(VerifyTest, ProgressRisesInSteps_AndEndsAtOne) {
  std::vector<double> reports;
  auto bad = check(gameManifest(), "", [&](double x) { reports.push_back(x); });
  ASSERT_TRUE(bad);
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.back(), 1.0);
  EXPECT_LE(reports.size(), 202u);
  for (size_t i = 1; i + 1 < reports.size(); ++i) EXPECT_GE(reports[i] - reports[i - 1], 0.005);
}

TEST_F(VerifyTest, WrongSizeIsNotRead_WrongContentIsReadInFull) {
  fs::path f = game / "f.bin";
  ASSERT_FALSE(testing::writeFileAt(f, std::string(100000, 'x')));
  std::string sum(64, '0');
  struct Case {
    std::int64_t size;
    std::int64_t wantRead;
  } cases[] = {{99999, 0}, {100000, 100000}};
  for (const auto& c : cases) {
    std::int64_t read = 0;
    auto match = fileMatches(Context(), f.string(), sum, c.size, [&](std::int64_t n) { read = n; });
    ASSERT_TRUE(match);
    EXPECT_FALSE(*match);
    EXPECT_EQ(read, c.wantRead);
  }
  auto missing = fileMatches(Context(), (game / "nope").string(), sum, 1, nullptr);
  ASSERT_TRUE(missing) << "a missing file is bad, not an error";
  EXPECT_FALSE(*missing);
}

TEST_F(VerifyTest, CancelledCheckReturnsTheCancellationAndNoList) {
  auto [before, cancelBefore] = WithCancel(Context());
  cancelBefore();
  auto r = checkFiles(before, gameManifest(), game.string(), "", nullptr);
  ASSERT_FALSE(r);
  EXPECT_TRUE(isCanceled(r.error()));

  // Cancelled inside a file: the first report comes from the first block read.
  ASSERT_FALSE(testing::writeFileAt(game / "Skid.exe", std::string(1 << 20, 'x')));
  std::string manifest = std::string(64, '0') + " " + std::to_string(1 << 20) + " game/Skid.exe";
  auto [during, cancelDuring] = WithCancel(Context());
  int reports = 0;
  r = checkFiles(during, manifest, game.string(), "", [&](double) {
    ++reports;
    cancelDuring();
  });
  ASSERT_FALSE(r);
  EXPECT_TRUE(isCanceled(r.error()));
  EXPECT_EQ(reports, 1);

  auto [late, cancelLate] = WithTimeout(Context(), std::chrono::milliseconds(0));
  r = checkFiles(late, manifest, game.string(), "", nullptr);
  ASSERT_FALSE(r);
  EXPECT_TRUE(isDeadline(r.error()));
  cancelLate();
}

TEST_F(VerifyTest, Versions) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::string want;
  } cases[] = {
      {"1.2", [] {}, "1.2"},
      {"second 1.2", [&] { EXPECT_FALSE(testing::writeFileAt(game / "Skid.exe", testing::referenceExe(ExeForm::V12Alt))); }, "1.2"},
      {"1.0", [&] { EXPECT_FALSE(testing::writeFileAt(game / "Skid.exe", testing::referenceExe(ExeForm::V10))); }, "1.0"},
      {"other", [&] { EXPECT_FALSE(testing::writeFileAt(game / "Skid.exe", "MZ")); }, "unknown"},
      {"unreadable", [&] { fs::remove(game / "Skid.exe"); fs::create_directory(game / "Skid.exe"); }, "unknown"},
      {"none", [&] { fs::remove(game / "Skid.exe"); }, ""},
  };
  for (const auto& c : cases) {
    SetUp();
    c.setup();
    EXPECT_EQ(SkidVersion(game.string()), c.want) << c.what;
  }
}

TEST(BadFiles, SplitIntoUpdateAndDisc) {
  using L = std::vector<std::string>;
  struct Case {
    L bad, update, disc;
    bool onlyUpdate;
  } cases[] = {
      {{"game/Skid.exe", "game/cache/gamedata.pak", "game/english.txt"}, {"Skid.exe", "cache/gamedata.pak"}, {"english.txt"}, false},
      {{"game/Skid.exe", "game/cache/gamedata.pak"}, {"Skid.exe", "cache/gamedata.pak"}, {}, true},
      {{"game/SKID.EXE", "game/Cache/GameData.sig"}, {"SKID.EXE", "Cache/GameData.sig"}, {}, true},
      {{"dlls/msvcr90.dll", "Game/Skid.exe"}, {}, {"dlls/msvcr90.dll", "Game/Skid.exe"}, false},
      {{}, {}, {}, false},
  };
  for (const auto& c : cases) {
    auto [update, disc] = splitBadFiles(c.bad);
    EXPECT_EQ(update, c.update);
    EXPECT_EQ(disc, c.disc);
    EXPECT_EQ(OnlyUpdateFiles(c.bad), c.onlyUpdate);
  }
}

TEST(Digests, MatchGitAndSha256) {
  EXPECT_EQ(gitBlobID("hello\n"), "ce013625030ba8dba906f756967f9e9ca394464a");
  EXPECT_EQ(gitBlobID(""), "e69de29bb2d1d6434b8b29ae775ad8c2e48c5391");
  EXPECT_EQ(fileSHA256("/nonexistent/file"), "");
}

}  // namespace
}  // namespace skid::local
