// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "base/files_test_support.h"
#include "base/error_test_support.h"
#include "base/hash.h"
#include "file_host.h"
#include "flaky_host.h"
#include "platform/http.h"
#include "release/download_test_support.h"
#include "release/download_internal.h"
#include "release/release.h"

namespace skid::release {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testfiles::slurp;

using testsupport::body;

class Downloads : public ::testing::Test {
 protected:
  void SetUp() override {
    dest = (tmp.path() / "file.zip").string();
  }

  // An asset for `content` served at path, checked against `content`.
  Asset asset(const std::string& path, const std::string& content, const std::string& name = "file.zip") {
    return {name, host.url(path), static_cast<std::int64_t>(content.size()), sha256Hex(content)};
  }

  testing::FileHost host;
  TempDir tmp = testfiles::freshTempDir("skid-release-test-*");
  std::string dest;
  std::vector<double> reports;
  Progress record = [this](double f) { reports.push_back(f); };
  // Retries in milliseconds instead of seconds.
  FetchOptions quick{.Retry = {.first = 5ms, .longest = 20ms, .stall = 400ms}};
};

TEST_F(Downloads, FetchChecksSizeAndDigestAndReportsProgress) {
  const std::string content = body(300 * 1024 + 17);
  host.put("/f", content);
  Error err = Fetch(Context(), asset("/f", content), dest, record);
  ASSERT_THAT(err, IsOk());
  EXPECT_EQ(slurp(dest), content);
  ASSERT_GE(reports.size(), 11u) << "one report per block of at most 32 KiB, then 1";
  EXPECT_EQ(reports.back(), 1.0);
  reports.pop_back();
  EXPECT_DOUBLE_EQ(reports.back(), 0.9) << "every byte arrived: n × 0.9 / total";
  for (size_t i = 1; i < reports.size(); ++i) {
    EXPECT_GT(reports[i], reports[i - 1]);
    EXPECT_LE((reports[i] - reports[i - 1]) / 0.9 * content.size(), 32 * 1024 + 0.5) << "blocks of at most 32 KiB";
  }
}

TEST_F(Downloads, AnExistingDestinationIsEmptiedFirst) {
  std::ofstream(dest) << std::string(1 << 20, 'x');
  const std::string content = body(1000);
  host.put("/f", content);
  ASSERT_FALSE(Fetch(Context(), asset("/f", content), dest, nullptr));
  EXPECT_EQ(slurp(dest), content);
}

TEST_F(Downloads, BadAnswersLeaveNoFile) {
  const std::string content = body(100 * 1024);
  const std::string mismatch =
      "the download of skid-windows-patch-v1.3.0.zip doesn't match the release (size or SHA-256) and was deleted";
  struct Case {
    std::string what;
    testing::Route route;
    std::string want;          // the whole text; empty: a transport error
    bool preexisting = false;  // a file lies at the destination before
  } cases[] = {
      {"more bytes than the release says", {.body = content + "0123456789"}, mismatch},
      {"one byte more", {.body = content + "!"}, mismatch},
      {"fewer bytes", {.body = content.substr(0, content.size() - 1)}, mismatch},
      {"same size, other bytes", {.body = body(content.size(), 8)}, mismatch},
      {"more bytes, no announced length", {.body = content + "0123456789", .chunked = true}, mismatch},
      {"not found", {.status = 404, .body = "no"}, "download answered HTTP 404"},
      {"not found over an old file", {.status = 404, .body = "no"}, "download answered HTTP 404", true},
      {"server error, every time", {.status = 503, .body = content},
       "the download host keeps answering HTTP 503; try again later"},
      {"partial content", {.status = 206, .body = content}, "download answered HTTP 206"},
      // The connection closes before the announced length, every time, at
      // the same byte, and the host knows no ranges.
      {"connection dropped", {.body = content.substr(0, content.size() / 2), .announce = static_cast<std::int64_t>(content.size())},
       "the connection keeps dropping; check your connection and try again"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.preexisting) std::ofstream(dest) << "old";
    host.put("/f", c.route);
    reports.clear();
    Error err = Fetch(Context(), asset("/f", content, "skid-windows-patch-v1.3.0.zip"), dest, record, quick);
    ASSERT_TRUE(err);
    EXPECT_THAT(err, ErrorIs(c.want));
    EXPECT_FALSE(fs::exists(dest)) << "the destination is removed";
    EXPECT_TRUE(reports.empty() || reports.back() < 1.0) << "no final 1 after a failure";
  }
}

TEST_F(Downloads, ReadsAtMostSizePlusOneBytes) {
  const std::string content = body(64 * 1024);
  host.put("/big", content + std::string(10 << 20, 'z'));  // 10 MiB more than the release says
  Error err = Fetch(Context(), asset("/big", content), dest, record);
  ASSERT_TRUE(err);
  ASSERT_FALSE(reports.empty());
  const double total = content.size() + (10 << 20);
  EXPECT_DOUBLE_EQ(reports.back(), (content.size() + 1) * 0.9 / total) << "the copy stopped at Size + 1 bytes";
  EXPECT_FALSE(fs::exists(dest));
}

TEST_F(Downloads, NoAnnouncedLengthReportsOnlyTheFinalOne) {
  const std::string content = body(200 * 1024);
  host.put("/chunked", testing::Route{.body = content, .chunked = true});
  ASSERT_FALSE(Fetch(Context(), asset("/chunked", content), dest, record));
  EXPECT_EQ(reports, std::vector<double>{1.0});
  EXPECT_EQ(slurp(dest), content);
}

TEST_F(Downloads, DownloadChecksNothing) {
  for (size_t n : {0, 1, 70000}) {
    SCOPED_TRACE(n);
    const std::string content = body(n, static_cast<unsigned>(n));
    host.put("/any", content);
    reports.clear();
    Error err = Download(Context(), host.url("/any"), dest, record);
    ASSERT_THAT(err, IsOk());
    EXPECT_EQ(slurp(dest), content);
    EXPECT_EQ(reports.back(), 1.0);
  }
  Error err = Download(Context(), host.url("/missing"), dest, record);
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs("download answered HTTP 404"));
}

TEST_F(Downloads, AnUncreatableDestinationIsAFileError) {
  const std::string content = body(10);
  host.put("/f", content);
  std::string inMissing = (tmp.path() / "no" / "such" / "folder" / "f.zip").string();
  Error err = Fetch(Context(), asset("/f", content), inMissing, record);
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs(::testing::StartsWith("open " + inMissing + ": ")));
  EXPECT_TRUE(reports.empty());
}

TEST_F(Downloads, AnAssetWithoutDigestIsNotChecked) {
  // Only Manifest's assets carry digests; one without is taken as it comes,
  // but still read no further than Size + 1.
  const std::string content = body(5000);
  host.put("/f", content);
  Asset a{"f", host.url("/f"), 4000, ""};
  ASSERT_FALSE(Fetch(Context(), a, dest, nullptr));
  EXPECT_EQ(slurp(dest), content.substr(0, 4001));
}

TEST_F(Downloads, CancellingStopsTheTransferAndRemovesTheFile) {
  const std::string content = body(4 << 20);
  host.put("/stall", testing::Route{.body = content, .stall = true});
  auto [ctx, cancel] = WithCancel(Context());
  auto started = std::chrono::steady_clock::now();
  bool cancelled = false;
  Error err = Fetch(ctx, asset("/stall", content), dest, [&, cancel = cancel](double f) {
    if (f > 0.3 && !cancelled) {
      cancelled = true;
      EXPECT_TRUE(fs::exists(dest)) << "bytes were being written";
      cancel();
    }
  });
  ASSERT_TRUE(err);
  EXPECT_TRUE(cancelled);
  EXPECT_THAT(err, ErrorIs(ErrCanceled));
  EXPECT_TRUE(http::isTransportError(err)) << "the transport error wraps the cancellation";
  EXPECT_FALSE(fs::exists(dest));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(Downloads, TheContextsDeadlineBoundsTheRequest) {
  const std::string content = body(1 << 20);
  host.put("/stall", testing::Route{.body = content, .chunked = true, .stall = true});
  auto [ctx, cancel] = WithTimeout(Context(), 300ms);
  auto started = std::chrono::steady_clock::now();
  Error err = Fetch(ctx, asset("/stall", content), dest, record);
  cancel();
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs(ErrDeadlineExceeded));
  EXPECT_FALSE(fs::exists(dest));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(Downloads, CounterReportsOnlyWithAKnownTotal) {
  std::vector<double> got;
  counter known{0, 200, [&](double f) { got.push_back(f); }};
  known.write(100);
  known.write(100);
  EXPECT_EQ(got, (std::vector<double>{0.45, 0.9}));
  EXPECT_EQ(known.n, 200);
  got.clear();
  for (std::int64_t total : {0, -1}) {
    counter unknown{0, total, [&](double f) { got.push_back(f); }};
    unknown.write(100);
    EXPECT_EQ(unknown.n, 100);
  }
  EXPECT_TRUE(got.empty());
  counter silent{0, 10, nullptr};
  silent.write(5);  // no callback: no crash
  EXPECT_EQ(silent.n, 5);
}

}  // namespace
}  // namespace skid::release
