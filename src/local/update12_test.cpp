// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/hash.h"
#include "local/installer_test_support.h"
#include "local/manifest.h"
#include "local/verify.h"
#include "local/verify_internal.h"
#include "base/error_test_support.h"

namespace skid::local {
namespace {

using namespace std::chrono_literals;
using installtest::fakeInstaller;
using installtest::slurp;
namespace fs = std::filesystem;
using Runs = std::vector<std::vector<std::string>>;

class Update12 : public installtest::InstallerWorld {
 protected:
  void SetUp() override {
    InstallerWorld::SetUp();
    if (!zips()) GTEST_SKIP() << "no zip tool";
  }

  // Serves an update zip with these entry names; sets url and sha.
  void serve(const std::vector<std::string>& names = {"Skid.exe", "CACHE\\GAMEDATA.PAK", "cache/gamedata.sig"},
             const std::vector<testing::ZipItem>& extra = {}) {
    fs::path z = root / "served.zip";
    auto items = testing::update12Items(names);
    items.insert(items.end(), extra.begin(), extra.end());
    std::string key;
    for (const auto& i : items) key += "|" + i.name + "=" + i.data;
    ASSERT_FALSE(cachedZip(key, z, [&](const fs::path& out) { return testing::makeZip(out, items); }));
    std::string bytes = slurp(z);
    host.put("/skid-1.2-update/1.2/skid-1.2-update.zip", bytes);
    url = host.url("/skid-1.2-update/1.2/skid-1.2-update.zip");
    sha = sha256Hex(bytes);
  }
  int downloads() const { return host.hits("/skid-1.2-update/1.2/skid-1.2-update.zip"); }

  // A fresh working folder for FetchUpdate12.
  std::string work() {
    fs::path w = root / "work";
    fs::remove_all(w);
    fs::create_directories(w);
    return fsio::fromPath(w);
  }

  testing::FileHost host;
  std::string url, sha;
};

// The cases that need no zip: they run under Wine as well.
class Update12NoZip : public installtest::InstallerWorld {
 protected:
  testing::FileHost host;
  const std::string url = host.url("/skid-1.2-update/1.2/skid-1.2-update.zip");
  const std::string sha = std::string(64, '0');
  int downloads() const { return host.hits("/skid-1.2-update/1.2/skid-1.2-update.zip"); }
};

// ---------------------------------------------------------------------------
// Fetching the update.

TEST_F(Update12, FetchAcceptsAnyLetterCaseAndSeparator) {
  const std::vector<std::string> spellings[] = {
      {"Skid.exe", "CACHE\\GAMEDATA.PAK", "cache/gamedata.sig"},
      {"SKID.EXE", "Cache/GameData.Pak", "CACHE\\GAMEDATA.SIG"},
      {"skid.exe", "cache\\gamedata.pak", "cache\\gamedata.sig"},
  };
  for (const auto& names : spellings) {
    SCOPED_TRACE(names[1]);
    serve(names);
    std::string w = work();
    std::vector<double> reports;
    auto dir = FetchUpdate12(Context(), url, sha, w, [&](double f) { reports.push_back(f); });
    ASSERT_THAT(dir, IsOk());
    EXPECT_EQ(fsio::toPath(*dir), fsio::toPath(w) / "skid-1.2");
    // Unpacked under the names update12Files writes, whatever the zip's.
    EXPECT_EQ(slurp(fsio::toPath(*dir) / "Skid.exe"), testing::referenceContent("game/Skid.exe"));
    EXPECT_EQ(slurp(fsio::toPath(*dir) / "cache" / "gamedata.pak"), testing::referenceContent("game/cache/gamedata.pak"));
    EXPECT_EQ(slurp(fsio::toPath(*dir) / "cache" / "gamedata.sig"), testing::referenceContent("game/cache/gamedata.sig"));
    EXPECT_FALSE(fs::exists(fsio::toPath(*dir) / "readme.txt")) << "other entries are ignored";
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.back(), 1.0);
    EXPECT_DOUBLE_EQ(reports[reports.size() - 2], 0.9) << "the download's final 1, times 0.9";
    for (size_t i = 0; i + 2 < reports.size(); ++i) EXPECT_LE(reports[i], 0.81 + 1e-12) << "0.9 × 0.9 at most while bytes arrive";
  }
}

TEST_F(Update12, FetchTakesTheLastOfSeveralMatchingEntries) {
  serve({"Skid.exe", "cache/gamedata.pak", "cache/gamedata.sig"}, {{"SKID.exe", "the later Skid.exe"}});
  auto dir = FetchUpdate12(Context(), url, sha, work(), nullptr);
  ASSERT_THAT(dir, IsOk());
  EXPECT_EQ(slurp(fsio::toPath(*dir) / "Skid.exe"), "the later Skid.exe");
}

TEST_F(Update12, FetchFailures) {
  struct Case {
    std::string what;
    std::function<void()> setUp;
    std::string want;  // the whole text, or its start when it ends in ": "
  } cases[] = {
      {"digest mismatch", [&] { serve(); sha = std::string(64, 'a'); },
       "the Skid 1.2 update download doesn't match its pinned SHA-256; try again"},
      {"digest in upper case is not the pinned text", [&] {
         serve();
         for (auto& c : sha) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
       },
       "the Skid 1.2 update download doesn't match its pinned SHA-256; try again"},
      {"no pinned digest", [&] { serve(); sha.clear(); },
       "the Skid 1.2 update download doesn't match its pinned SHA-256; try again"},
      {"not found", [&] { serve(); url = host.url("/missing.zip"); },
       "couldn't download the Skid 1.2 update: download answered HTTP 404"},
      {"unreachable", [&] { serve(); url = "http://127.0.0.1:9/skid-1.2-update.zip"; },
       "couldn't download the Skid 1.2 update: "},
      {"not a zip", [&] {
         host.put("/bad.zip", "this is no zip");
         url = host.url("/bad.zip");
         sha = sha256Hex("this is no zip");
       },
       "couldn't open the Skid 1.2 update: "},
      {"no package file", [&] { serve({"Skid.exe", "cache/gamedata.sig"}); }, "the Skid 1.2 update has no cache/gamedata.pak"},
      {"no signature", [&] { serve({"Skid.exe", "cache/gamedata.pak"}); }, "the Skid 1.2 update has no cache/gamedata.sig"},
      {"executable only in a subfolder", [&] { serve({"game/Skid.exe", "cache/gamedata.pak", "cache/gamedata.sig"}); },
       "the Skid 1.2 update has no Skid.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.setUp();
    std::string w = work();
    auto dir = FetchUpdate12(Context(), url, sha, w, nullptr);
    ASSERT_FALSE(dir);
    if (c.want.ends_with(": ")) {
      EXPECT_THAT(dir, ErrorIs(::testing::StartsWith(c.want)));
    } else {
      EXPECT_THAT(dir, ErrorIs(c.want));
    }
    if (c.what.starts_with("digest") || c.what.starts_with("no pinned") || c.what == "not found" || c.what == "unreachable") {
      EXPECT_TRUE(fs::is_empty(fsio::toPath(w))) << "nothing is left of a download that failed or doesn't match";
    }
  }
}

TEST_F(Update12, ADamagedEntryCantBeUnpacked) {
  // Stored entries, so that one flipped byte of content passes inflate and
  // fails only the CRC-32 check.
  fs::path z = root / "served.zip";
  auto items = testing::update12Items();
  for (auto& i : items) i.store = true;
  ASSERT_FALSE(testing::makeZip(z, items));
  std::string bytes = slurp(z);
  std::string pak = testing::referenceContent("game/cache/gamedata.pak");
  size_t at = bytes.find(pak);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 10] ^= 0x01;
  host.put("/u.zip", bytes);
  auto dir = FetchUpdate12(Context(), host.url("/u.zip"), sha256Hex(bytes), work(), nullptr);
  ASSERT_FALSE(dir);
  EXPECT_THAT(dir, ErrorIs(::testing::StartsWith("couldn't unpack cache/gamedata.pak: ")));
}

// ---------------------------------------------------------------------------
// Updating to 1.2.

TEST_F(Update12, AFirstRunThatSucceedsDownloadsNothing) {
  serve();
  env.set("SKID_FAKE_INSTALLER_BUNDLED", bundledUpdate());
  std::string g = game();
  Error err = UpdateGame(Context(), fakeInstaller(), g, "", record(), url, sha);
  ASSERT_THAT(err, IsOk());
  EXPECT_EQ(SkidVersion(g), "1.2");
  EXPECT_EQ(downloads(), 0);
  EXPECT_EQ(runs(), (Runs{{"--update", g}})) << "no disc: no third argument";
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(Update12, FallsBackToTheHostedUpdate) {
  serve();
  std::string g = game(), d = disc();
  Error err = UpdateGame(Context(), fakeInstaller(), g, d, record(), url, sha);
  ASSERT_THAT(err, IsOk());
  EXPECT_EQ(SkidVersion(g), "1.2");
  EXPECT_EQ(fileSHA256(fsio::join(g, "cache/gamedata.pak")), sha256Hex(testing::referenceContent("game/cache/gamedata.pak")));
  EXPECT_EQ(downloads(), 1);
  auto r = runs();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], (std::vector<std::string>{"--update", g, d})) << "the disc is passed when known";
  ASSERT_EQ(r[1].size(), 3u);
  EXPECT_EQ(r[1][0], "--update");
  EXPECT_EQ(r[1][1], g);
  fs::path updateDir = fsio::toPath(r[1][2]);
  EXPECT_EQ(updateDir.filename(), "skid-1.2");
  EXPECT_TRUE(updateDir.parent_path().filename().string().starts_with("skid-1.2-")) << r[1][2];
  EXPECT_TRUE(fs::equivalent(updateDir.parent_path().parent_path(), sysTemp));
  EXPECT_TRUE(leftovers().empty()) << "the update folder is removed";

  // The page sees the download's label from the first report to the last.
  std::vector<double> downloadReports;
  for (const auto& [f, label] : stages)
    if (label == update12Label) downloadReports.push_back(f);
  ASSERT_GE(downloadReports.size(), 2u);
  EXPECT_EQ(downloadReports.back(), 1.0);
  EXPECT_TRUE(stages.back().second.starts_with("Updating ")) << "then the installer's own steps";
}

TEST_F(Update12, FailuresOfTheFallback) {
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, std::string>> env;
    bool badDigest;
    std::string want;
    int wantRuns;
  } cases[] = {
      {"digest mismatch", {}, true, "the Skid 1.2 update download doesn't match its pinned SHA-256; try again", 1},
      {"the second run fails", {{"SKID_FAKE_INSTALLER_FAULT_ON", "update-folder"}, {"SKID_FAKE_INSTALLER_EXIT", "4"}}, false,
       "installing the game files failed", 2},
      {"the second run reports an error",
       {{"SKID_FAKE_INSTALLER_FAULT_ON", "update-folder"}, {"SKID_FAKE_INSTALLER_ERROR", "the update doesn't fit"}}, false,
       "the update doesn't fit", 2},
      {"the first run's error is dropped",
       {{"SKID_FAKE_INSTALLER_FAULT_ON", "update"}, {"SKID_FAKE_INSTALLER_ERROR", "first run failed"}}, false, "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    localtest::ScopedEnv caseEnv;
    for (const auto& [k, v] : c.env) caseEnv.set(k, v);
    serve();
    if (c.badDigest) sha = std::string(64, '0');
    fs::remove(root / "installer.log");
    std::string g = game();
    Error err = UpdateGame(Context(), fakeInstaller(), g, "", record(), url, sha);
    if (c.want.empty()) {
      EXPECT_THAT(err, IsOk());
    } else {
      EXPECT_THAT(err, ErrorIs(c.want));
    }
    EXPECT_EQ(static_cast<int>(runs().size()), c.wantRuns);
    EXPECT_TRUE(leftovers().empty()) << "nothing left behind";
  }
}

TEST_F(Update12NoZip, CancellingTheFirstRunDownloadsNothing) {
  env.set("SKID_FAKE_INSTALLER_STALL", "1");
  auto [ctx, cancel] = WithCancel(Context());
  Error err = UpdateGame(ctx, fakeInstaller(), game(), "", [cancel = cancel](double, std::string) { cancel(); }, url, sha);
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs(ErrCanceled));
  EXPECT_EQ(downloads(), 0);
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(Update12NoZip, CancellingTheDownloadLeavesNothing) {
  std::string big(8 << 20, 'u');
  host.put("/slow.zip", testing::Route{.body = big, .stall = true});
  auto [ctx, cancel] = WithCancel(Context());
  bool cancelled = false;
  Error err = UpdateGame(ctx, fakeInstaller(), game(), "",
                         [&, cancel = cancel](double f, std::string label) {
                           if (f > 0.1 && !cancelled && label.starts_with("Downloading")) {
                             cancelled = true;
                             cancel();
                           }
                         },
                         host.url("/slow.zip"), std::string(64, '0'));
  ASSERT_TRUE(err);
  EXPECT_TRUE(cancelled);
  EXPECT_THAT(err, ErrorIs(ErrCanceled));
  EXPECT_THAT(err, ErrorIs(::testing::StartsWith("couldn't download the Skid 1.2 update: ")));
  EXPECT_TRUE(leftovers().empty());
}

// ---------------------------------------------------------------------------
// Repairing.

TEST_F(Update12NoZip, RepairNeedingTheDiscWithoutASourceFailsBeforeTheInstallerRuns) {
  Error err = RepairGame(Context(), fakeInstaller(), game(), "", record(),
                         {"game/Skid.exe", "game/english.txt", "game/levels/Docks/Level.level"}, url, sha);
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs("these files need your Skid disc or Skid.iso to repair: english.txt, levels/Docks/Level.level"));
  EXPECT_TRUE(runs().empty());
  EXPECT_EQ(downloads(), 0);
}

TEST_F(Update12, RepairOfUpdateFilesOnlyGoesStraightToTheUpdate) {
  serve();
  std::string g = game(testing::ExeForm::V10);
  Error err = RepairGame(Context(), fakeInstaller(), g, "", record(), {"game/Skid.exe", "game/CACHE/gamedata.sig"}, url, sha);
  ASSERT_THAT(err, IsOk());
  EXPECT_EQ(SkidVersion(g), "1.2");
  auto r = runs();
  ASSERT_EQ(r.size(), 2u) << "no --repair: the update's first run, then the run with the download";
  EXPECT_EQ(r[0], (std::vector<std::string>{"--update", g}));
  EXPECT_EQ(r[1][0], "--update");
  EXPECT_EQ(downloads(), 1);
}

TEST_F(Update12, RepairFromTheDiscThenTheUpdate) {
  serve();
  env.set("SKID_FAKE_INSTALLER_BUNDLED", bundledUpdate());
  std::string g = game(testing::ExeForm::V10), d = disc();
  fs::remove(fsio::toPath(g) / "english.txt");
  std::ofstream(fsio::toPath(g) / "levels" / "Docks" / "Level.level", std::ios::trunc) << "damaged";
  Error err = RepairGame(Context(), fakeInstaller(), g, d, record(),
                         {"game/Skid.exe", "game/english.txt", "game/levels/Docks/Level.level"}, url, sha);
  ASSERT_THAT(err, IsOk());
  EXPECT_EQ(runs(), (Runs{{"--repair", g, d, "english.txt", "levels/Docks/Level.level"}, {"--update", g, d}}));
  EXPECT_EQ(SkidVersion(g), "1.2");
  EXPECT_EQ(slurp(fsio::toPath(g) / "english.txt"), testing::referenceContent("game/english.txt"));
  EXPECT_EQ(slurp(fsio::toPath(g) / "levels" / "Docks" / "Level.level"),
            testing::referenceContent("game/levels/Docks/Level.level"));
  EXPECT_EQ(downloads(), 0);
}

TEST_F(Update12, AFailedDiscRepairSkipsTheUpdate) {
  serve();
  env.set("SKID_FAKE_INSTALLER_FAULT_ON", "repair");
  env.set("SKID_FAKE_INSTALLER_ERROR", "insert the disc");
  std::string g = game(), d = disc();
  Error err = RepairGame(Context(), fakeInstaller(), g, d, record(), {"game/english.txt", "game/Skid.exe"}, url, sha);
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs("insert the disc"));
  EXPECT_EQ(runs().size(), 1u);
}

TEST_F(Update12NoZip, RepairWithNothingBadDoesNothing) {
  Error err = RepairGame(Context(), fakeInstaller(), game(), "", record(), {}, "http://127.0.0.1:9/x", "");
  EXPECT_THAT(err, IsOk());
  EXPECT_TRUE(runs().empty());
}

TEST(Update12Constants, BuiltInAddressAndDigest) {
  std::string url = builtinUpdate12URL();
  EXPECT_TRUE(url.starts_with("http://")) << url;
  EXPECT_TRUE(url.ends_with("/skid-1.2-update/1.2/skid-1.2-update.zip")) << url;
  std::string sha = builtinUpdate12SHA256();
  ASSERT_EQ(sha.size(), 64u);
  for (char c : sha) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << sha;
}

}  // namespace
}  // namespace skid::local
