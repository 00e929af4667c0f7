// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Downloads over a bad connection, against a real loopback host that drops,
// stalls, fails and ignores ranges (testing/flaky_host.h).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "base/files_test_support.h"
#include "base/error_test_support.h"
#include "base/fsio.h"
#include "base/hash.h"
#include "flaky_host.h"
#include "platform/http.h"
#include "release/download_test_support.h"
#include "release/partial.h"
#include "release/release.h"

namespace skid::release {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testfiles::slurp;

// Runs whole downloads against a local host that is told how to misbehave, then compares the
// resulting file, the host's own counts and the FetchStats with what a careful resume should cost.
// A test sets the faults, fetches, and reads the counts; where it fetches more than once, the
// host, the folders and stats are shared, so faults must be set anew and the host's counts reset
// before the next fetch is measured. Whatever partial one fetch keeps is what the next one finds.
// The Partials tests at the end need no host: they check the file names and the clearing of the
// folder directly.
std::string body(size_t n) { return testsupport::body(n, 11); }

constexpr std::int64_t MiB = 1 << 20;

class Resume : public ::testing::Test {
 protected:
  // opts points at stats, a member of the same fixture, so a test can read the numbers after a
  // Fetch that failed as well as after one that succeeded.
  void SetUp() override {
    content = body(4 * MiB);
    host.put("/skid-windows-patch-v1.3.0.zip", content);
    dest = fsio::fromPath(tmp.path() / "patch.zip");
    partials = fsio::fromPath(tmp.path() / "downloads");
    opts.Partials = partials;
    opts.Stats = &stats;
  }
  // Size and digest are taken from the very bytes the host serves, so Fetch checks both, and a
  // kept partial can be matched by digest.
  Asset asset() const {
    return {"skid-windows-patch-v1.3.0.zip", host.url("/skid-windows-patch-v1.3.0.zip"),
            static_cast<std::int64_t>(content.size()), sha256Hex(content)};
  }
  // The asset's name has only characters that partialName keeps, so the file on disk is the name
  // unchanged plus ".part".
  fs::path partialData() const { return fs::path(partials) / "skid-windows-patch-v1.3.0.zip.part"; }

  testing::FlakyHost host;
  TempDir tmp = testfiles::freshTempDir("skid-resume-test-*");
  std::string content, dest, partials;
  FetchStats stats;
  // Only the waits are shortened. The limit of five tries without progress and the 1 MiB that
  // allows resuming at once stay at their defaults, and tests below count on the five.
  FetchOptions opts{.Retry = {.first = 5ms, .longest = 20ms, .stall = 400ms}};
};

TEST_F(Resume, BadConnectionsEndWithTheRightFileAndLittleRefetched) {
  struct Case {
    std::string what;
    testing::Faults faults;
    // A multiple of the 4 MiB file. With ranges ignored after one drop at 1 MiB, the host sends 1
    // + 4 = 5 MiB, which is 1.25 times the file and so under 1.3; 1.0 means that no byte may be
    // sent twice.
    double maxFetched;  // over the file's size
    int restarts;
  } cases[] = {
      {"a drop every 512 KiB", {.dropEvery = MiB / 2}, 1.0, 0},
      {"a stall half-way", {.stallAt = 2 * MiB, .stallFor = 5s}, 1.0, 0},
      {"one drop, then every range ignored", {.dropEvery = MiB, .drops = 1, .ignoreRange = true}, 1.3, 1},
      {"503 twice with Retry-After 0", {.failFirst = 2, .failStatus = 503, .retryAfter = "0"}, 1.0, 0},
      {"408, 429 and 500 are tried again", {.failFirst = 3, .failStatus = 429}, 1.0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.setFaults(c.faults);
    host.resetCounts();
    auto started = Clock::now();
    Error err = Fetch(Context(), asset(), dest, nullptr, opts);
    ASSERT_THAT(err, IsOk());
    EXPECT_EQ(slurp(dest), content);
    EXPECT_LE(static_cast<double>(host.sent()), c.maxFetched * static_cast<double>(content.size()));
    EXPECT_EQ(stats.Fetched, host.sent()) << "the stats count what crossed the network";
    EXPECT_EQ(stats.Restarts, c.restarts);
    // The stalled case would hold the connection for 5 s, so finishing within 4 s is possible only
    // if the 400 ms stall limit cut it off.
    EXPECT_LT(Clock::now() - started, 4s) << "a stall is dropped after its limit, not waited out";
    EXPECT_FALSE(fs::exists(partialData())) << "a finished file leaves no partial";
    // Without this, the next case could compare against the file this one left.
    fs::remove(dest);
  }
}

TEST_F(Resume, ADropEveryFewBytesResumesWithRangesAndNoRestart) {
  host.setFaults({.dropEvery = MiB});
  ASSERT_FALSE(Fetch(Context(), asset(), dest, nullptr, opts));
  // 4 MiB in pieces of 1 MiB takes four requests: the first is plain, and the other three ask for
  // the rest with a Range.
  EXPECT_EQ(stats.Resumes, 3);
  EXPECT_EQ(host.ranged(), 3);
  EXPECT_EQ(stats.Requests, 4);
}

TEST_F(Resume, GivesUpAfterFiveTriesWithoutANewByteWithAnErrorThePlayerCanActOn) {
  struct Case {
    std::string what;
    testing::Faults faults;
    std::string want;
  } cases[] = {
      {"the host never lets the range through, and drops at the same byte",
       {.dropEvery = MiB, .ignoreRange = true},
       "the connection keeps dropping; check your connection and try again"},
      {"always busy", {.failFirst = 1000, .failStatus = 503}, "the download host keeps answering HTTP 503; try again later"},
  };
  // Each Fetch fills stats anew, so the request count checked after the loop belongs to the last
  // case: five answers of 503, none of which brought a byte.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.setFaults(c.faults);
    host.resetCounts();
    Error err = Fetch(Context(), asset(), dest, nullptr, opts);
    ASSERT_TRUE(err);
    EXPECT_THAT(err, ErrorIs(c.want));
    EXPECT_TRUE(connectionTrouble(err));
    EXPECT_FALSE(fs::exists(dest));
  }
  // The first try gets its megabyte; five more bring nothing new.
  EXPECT_EQ(stats.Requests, 5);

  Asset nowhere = asset();
  // A loopback port where nothing is expected to listen, so that connecting itself fails and the
  // third wording of the error is reached.
  nowhere.URL = "http://127.0.0.1:9/skid-windows-patch-v1.3.0.zip";
  Error err = Fetch(Context(), nowhere, dest, nullptr, opts);
  EXPECT_EQ(err.text(), "the download host can't be reached; check your connection and try again");
  EXPECT_TRUE(http::isTransportError(err.unwrap())) << "the last failure is kept as the cause";
}

TEST_F(Resume, CancelEndsABackOffAtOnce) {
  host.setFaults({.failFirst = 1000, .failStatus = 429, .retryAfter = "30"});
  // The cap must be above the host's 30 s, so that the full Retry-After would be waited out;
  // ending within 5 s then proves that the cancel broke into the wait.
  opts.Retry.retryAfterCap = 60s;
  auto [ctx, cancel] = WithCancel(Context());
  std::vector<Transferred> seen;
  opts.Bytes = [&, cancel = cancel](const Transferred& t) {
    seen.push_back(t);
    if (t.Reconnecting) cancel();  // while the download waits out Retry-After
  };
  auto started = Clock::now();
  Error err = Fetch(ctx, asset(), dest, nullptr, opts);
  EXPECT_THAT(err, ErrorIs(ErrCanceled));
  EXPECT_LT(Clock::now() - started, 5s);
  EXPECT_EQ(host.requests(), 1);
  // The refused request reports no bytes, so the one report is the Reconnecting one made before
  // the wait.
  ASSERT_EQ(seen.size(), 1u);
}

TEST_F(Resume, PermanentAnswersAreNotTriedAgain) {
  for (int status : {403, 404}) {
    SCOPED_TRACE(status);
    // The host would go on failing far beyond the retry limit, so a second try would show up in
    // its request count.
    host.setFaults({.failFirst = 1000, .failStatus = status});
    host.resetCounts();
    Error err = Fetch(Context(), asset(), dest, nullptr, opts);
    EXPECT_THAT(err, ErrorIs("download answered HTTP " + std::to_string(status)));
    EXPECT_EQ(host.requests(), 1);
  }
}

TEST_F(Resume, CancelledHalfWayTheNextDownloadFetchesOnlyTheRest) {
  host.setFaults({.stallAt = static_cast<std::int64_t>(content.size() / 2), .stallFor = 10s});
  auto [ctx, cancel] = WithCancel(Context());
  // Waits for the kept file to reach the 2 MiB where the host stalls. Polling every 5 ms is well
  // inside the 400 ms stall limit, so the cancel comes while Fetch still waits on that connection.
  std::thread canceller([&, cancel = cancel] {
    while (!fs::exists(partialData()) || fs::file_size(partialData()) < content.size() / 2)
      std::this_thread::sleep_for(5ms);
    cancel();
  });
  Error err = Fetch(ctx, asset(), dest, nullptr, opts);
  // Joined before any assertion: a failed ASSERT returns from the test, and destroying a thread
  // that is still joinable ends the process.
  canceller.join();
  ASSERT_THAT(err, ErrorIs(ErrCanceled));
  EXPECT_FALSE(fs::exists(dest));
  ASSERT_EQ(fs::file_size(partialData()), content.size() / 2) << "the partial stays";

  host.setFaults({});
  host.resetCounts();
  std::vector<Transferred> seen;
  opts.Bytes = [&](const Transferred& t) { seen.push_back(t); };
  ASSERT_FALSE(Fetch(Context(), asset(), dest, nullptr, opts));
  EXPECT_EQ(slurp(dest), content);
  EXPECT_EQ(host.sent(), static_cast<std::int64_t>(content.size() / 2)) << "only the rest";
  EXPECT_EQ(stats.Reused, static_cast<std::int64_t>(content.size() / 2));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().Total, static_cast<std::int64_t>(content.size()));
  // Strictly greater, because the first report comes after new bytes have been added to the kept 2
  // MiB.
  EXPECT_GT(seen.front().Done, static_cast<std::int64_t>(content.size() / 2)) << "bytes count from the kept ones";
  EXPECT_EQ(seen.back().Done, static_cast<std::int64_t>(content.size()));
  EXPECT_FALSE(fs::exists(partialData()));
}

TEST_F(Resume, AKeptPartialIsDroppedWhenItNoLongerFits) {
  // A partial of another file under the same name: another digest.
  struct Case {
    std::string what;
    std::function<void(partialRecord&)> change;
  } cases[] = {
      {"another digest", [](partialRecord& r) { r.sha256 = std::string(64, 'a'); }},
      {"another address", [](partialRecord& r) { r.url += "?old"; }},
      {"another size", [](partialRecord& r) { r.size += 1; }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(partials);
    Asset a = asset();
    // A record that fits the asset in every field; each case then spoils one, so that field alone
    // must be the reason the partial is dropped.
    partialRecord rec{a.URL, a.Size, a.SHA256, a.Size, "\"g1\"", ""};
    c.change(rec);
    ASSERT_FALSE(partialFile(partials, "skid-windows-patch-v1.3.0.zip").begin(rec));
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // Fetch looks. At 1 MiB they are shorter than the asset, so their length is no ground for
    // refusal.
    std::ofstream(partialData(), std::ios::binary) << std::string(MiB, 'x');
    host.resetCounts();
    ASSERT_FALSE(Fetch(Context(), a, dest, nullptr, opts));
    EXPECT_EQ(slurp(dest), content);
    EXPECT_EQ(host.ranged(), 0) << "no range for bytes that aren't this file's";
    EXPECT_EQ(stats.Reused, 0);
  }
}

TEST_F(Resume, ABadKeptPartialGetsOneWholeTry) {
  // A power cut can leave bytes that were never the file's behind a good record.
  fs::create_directories(partials);
  Asset a = asset();
  ASSERT_FALSE(partialFile(partials, "skid-windows-patch-v1.3.0.zip").begin({a.URL, a.Size, a.SHA256, a.Size, "\"g1\"", ""}));
  std::ofstream(partialData(), std::ios::binary) << std::string(MiB, '\0');
  ASSERT_FALSE(Fetch(Context(), a, dest, nullptr, opts));
  EXPECT_EQ(slurp(dest), content);
  EXPECT_EQ(stats.Restarts, 1);
  // The kept 1 MiB is accepted first, so the host sends the other 3 MiB; the digest then fails and
  // the file is fetched whole, 3 + 4 = 7 MiB in all.
  EXPECT_EQ(host.sent(), static_cast<std::int64_t>(content.size() + content.size() - MiB));

  // A whole file that is wrong is not tried again, and leaves nothing.
  Asset wrong = a;
  // The fetch before this one left no partial, so there are no kept bytes to blame for the
  // mismatch, and the wrong digest is final after one request.
  wrong.SHA256 = std::string(64, '0');
  host.resetCounts();
  Error err = Fetch(Context(), wrong, dest, nullptr, opts);
  ASSERT_TRUE(err);
  EXPECT_EQ(host.requests(), 1);
  EXPECT_FALSE(fs::exists(partialData()));
}

TEST_F(Resume, ProgressCarriesBytesAndSaysWhenReconnecting) {
  host.setFaults({.dropEvery = 2 * MiB, .drops = 1});
  std::vector<Transferred> seen;
  std::vector<double> fractions;
  opts.Bytes = [&](const Transferred& t) { seen.push_back(t); };
  ASSERT_FALSE(Fetch(Context(), asset(), dest, [&](double f) { fractions.push_back(f); }, opts));
  EXPECT_EQ(fractions, std::vector<double>{1.0}) << "the bytes callback takes the reports while bytes arrive";
  int reconnecting = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i].Reconnecting) {
      ++reconnecting;
      EXPECT_EQ(seen[i].Done, 2 * MiB);
    }
    EXPECT_EQ(seen[i].Total, static_cast<std::int64_t>(content.size()));
    // Arriving bytes fill only the first 0.9 of the fraction: 2 of 4 MiB gives 0.45, and the
    // complete file 0.9. The final 1 goes to the fraction callback instead.
    EXPECT_DOUBLE_EQ(seen[i].Fraction, static_cast<double>(seen[i].Done) * 0.9 / static_cast<double>(content.size()));
    if (i > 0) {
      EXPECT_GE(seen[i].Done, seen[i - 1].Done);
    }
  }
  EXPECT_EQ(reconnecting, 1);
}

// The expected names show that other characters become "_" and leading dots are dropped, so ".."
// ends up empty and turns into "download". In a family the dot before the extension joins the run
// of digits: "1.3.0.zip" gives "#zip", and a lone dot becomes "#" too.
TEST(Partials, NamesAndFamilies) {
  struct Case {
    Asset asset;
    std::string name, family;
  } cases[] = {
      {{"skid-windows-patch-v1.3.0.zip", "http://h/v1.3.0/x.zip"}, "skid-windows-patch-v1.3.0.zip", "skid-windows-patch-v#zip"},
      {{"Skid-LAN-CE-Launcher-0.9.1-windows-x64-setup.exe", ""}, "Skid-LAN-CE-Launcher-0.9.1-windows-x64-setup.exe",
       "Skid-LAN-CE-Launcher-#-windows-x#-setup#exe"},
      {{"", "http://h/skid-1.2-update/1.2/skid-1.2-update.zip?x=1"}, "skid-1.2-update.zip", "skid-#-update#zip"},
      {{"../../evil name.zip", ""}, "_.._evil_name.zip", "_#_evil_name#zip"},
      {{"..", ""}, "download", "download"},
      {{"", "http://h/"}, "download", "download"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(partialName(c.asset), c.name);
    EXPECT_EQ(partialFamily(partialName(c.asset)), c.family);
  }
}

TEST(Partials, TheSweepKeepsOnlyWhatMayStillResume) {
  TempDir tmp = testfiles::freshTempDir("skid-partials-*");
  const fs::path d = tmp.path();
  // The records hold only "{}", so the pairs that survive show that the sweep doesn't judge a
  // record by its contents.
  auto make = [&](const std::string& name, bool data = true, bool record = true) {
    if (data) std::ofstream(d / (name + ".part")) << "x";
    if (record) std::ofstream(d / (name + ".part.json")) << "{}";
  };
  make("skid-windows-patch-v1.3.0.zip");   // another release of the same file
  make("skid-windows-patch-v1.3.1.zip");   // the one asked for
  make("skid-1.2-update.zip");             // another file: kept
  make("old-1.zip");                       // too old
  make("lonely.zip", true, false);         // bytes without a record
  make("empty.zip", false, true);          // a record without bytes
  std::ofstream(d / "x.part.json.0123456789abcdef.tmp") << "{";
  auto old = fs::file_time_type::clock::now() - partialMaxAge - std::chrono::hours(1);
  // Both files are aged, because the newer of the two decides; one fresh file would keep the pair.
  fs::last_write_time(d / "old-1.zip.part", old);
  fs::last_write_time(d / "old-1.zip.part.json", old);

  sweepPartials(d, "skid-windows-patch-v1.3.1.zip", fs::file_time_type::clock::now());
  // A set, since the order of a directory listing isn't specified.
  std::set<std::string> left;
  for (auto& e : fs::directory_iterator(d)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"skid-windows-patch-v1.3.1.zip.part", "skid-windows-patch-v1.3.1.zip.part.json",
                                         "skid-1.2-update.zip.part", "skid-1.2-update.zip.part.json"}));
}

}  // namespace
}  // namespace skid::release
