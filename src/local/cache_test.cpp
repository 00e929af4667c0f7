// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/cache.h"
#include "local/cache_internal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "local/datadir.h"
#include "local/datadir_internal.h"
#include "local/local_test_support.h"
#include "base/error_test_support.h"

namespace skid::local {
namespace {

namespace fs = std::filesystem;
using namespace localtest;

using CacheFile = AppDataTest;

// The folder must still be absent afterwards: making it is left to saveCacheAt, through mkdirAll.
TEST_F(CacheFile, MissingFileIsTheEmptyRecord) {
  EXPECT_EQ(LoadCache(), Cache{});
  EXPECT_FALSE(fs::exists(dataDir())) << "a load creates nothing";
}

TEST_F(CacheFile, Encoding) {
  struct Row {
    Cache cache;
    std::string want;
  } rows[] = {
      {{}, R"({"nickname":"","game_account_id":0})"},
      {{"Ace", 42, "", ""}, R"({"nickname":"Ace","game_account_id":42})"},
      {{"<b>R&D</b>", -7, "D:\\", ""},
       R"({"nickname":"\u003cb\u003eR\u0026D\u003c/b\u003e","game_account_id":-7,"install_src":"D:\\"})"},
      {{"", 0, "", "E:"}, R"({"nickname":"","game_account_id":0,"install_disc":"E:"})"},
      {{"q\"\\\n\t", 9223372036854775807, "C:\\skid.iso", "F:"},
       R"({"nickname":"q\"\\\n\t","game_account_id":9223372036854775807,"install_src":"C:\\skid.iso","install_disc":"F:"})"},
      {{"Zoë 速", 1, "", ""}, R"({"nickname":"Zoë 速","game_account_id":1})"},
  };
  // Each row is checked three ways: the encoder's text, the bytes SaveCache leaves in the file,
  // and the record read back. The rows share one file, so some records also have to replace a
  // longer one whole. SaveCache returns an Error, which is true on failure.
  for (const auto& r : rows) {
    EXPECT_EQ(encodeCache(r.cache), r.want);
    ASSERT_FALSE(SaveCache(r.cache));
    EXPECT_EQ(slurp(cachePath()), r.want) << "written exactly, no line break at the end";
    EXPECT_EQ(LoadCache(), r.cache) << r.want;
  }
}

TEST_F(CacheFile, Decoding) {
  struct Row {
    const char* what;
    std::string text;
    Cache want;
  } rows[] = {
      {"all fields", R"({"nickname":"Ace","game_account_id":12,"install_src":"D:\\","install_disc":"E:"})",
       {"Ace", 12, "D:\\", "E:"}},
      {"spaces and line breaks", "{\n  \"nickname\": \"Ace\",\n  \"game_account_id\": 12\n}\n", {"Ace", 12, "", ""}},
      {"missing keys stay empty", R"({"install_src":"D:\\"})", {"", 0, "D:\\", ""}},
      {"unknown keys ignored", R"({"nickname":"Ace","theme":{"x":[1,2]},"game_account_id":3})", {"Ace", 3, "", ""}},
      {"keys in another letter case", R"({"NickName":"Ace","GAME_ACCOUNT_ID":5})", {"Ace", 5, "", ""}},
      {"null values leave fields empty", R"({"nickname":null,"game_account_id":null})", {}},
      {"escapes", R"({"nickname":"\u003cA\u0026B\u003e"})", {"<A&B>", 0, "", ""}},
      {"a text instead of a number empties everything", R"({"nickname":"Ace","game_account_id":"12"})", {}},
      {"a fraction", R"({"nickname":"Ace","game_account_id":1.5})", {}},
      {"a whole number written with a fraction", R"({"nickname":"Ace","game_account_id":1.0})", {}},
      {"a number too large", R"({"nickname":"Ace","game_account_id":9223372036854775808})", {}},
      {"a number instead of a text", R"({"nickname":7,"game_account_id":1})", {}},
      {"fields decoded before the fault are dropped", R"({"game_account_id":4,"nickname":"A","install_src":5})", {}},
      {"not JSON", "nickname=Ace", {}},
      {"empty file", "", {}},
      {"cut off half-way", R"({"nickname":"Ace","game_acc)", {}},
      {"text after the object", R"({"nickname":"Ace"}x)", {}},
      {"a list", R"([{"nickname":"Ace"}])", {}},
      {"a text", R"("Ace")", {}},
      {"null", "null", {}},
  };
  // LoadCache reports no error, so a rejected text shows only as the empty record. decodeJSON goes
  // by its own field order, not the text's: in the row with install_src 5 it has already stored
  // nickname "A" and id 4 when install_src fails, and loadCacheAt drops both.
  for (const auto& r : rows) {
    writeText(cachePath(), r.text);
    EXPECT_EQ(LoadCache(), r.want) << r.what;
  }
}

TEST_F(CacheFile, DirectoryInsteadOfFileIsTheEmptyRecord) {
  // Makes a folder at the file's own path, so the read fails and loadCacheAt falls back to the
  // empty record.
  fs::create_directories(cachePath());
  EXPECT_EQ(LoadCache(), Cache{});
}

TEST_F(CacheFile, SaveCreatesMissingFoldersWithTheirModes) {
  std::string path = at("a/b/c/launcher.json");
  Cache c{"Ace", 1, "", ""};
  ASSERT_FALSE(saveCacheAt(path, c));
  EXPECT_EQ(loadCacheAt(path), c);
#ifndef _WIN32
  using fs::perms;
  auto mode = [](const std::string& p) { return fs::status(p).permissions() & perms::mask; };
  // Each missing level has to get the mode given to mkdirAll, not just the last one.
  for (const char* d : {"a", "a/b", "a/b/c"}) EXPECT_EQ(mode(at(d)), static_cast<perms>(0755)) << d;
  EXPECT_EQ(mode(path), perms::owner_read | perms::owner_write);
#endif
}

TEST_F(CacheFile, SaveTruncatesALongerFileAndKeepsMode0600) {
  // 500 bytes that aren't JSON. The new record takes 38, so any left-over would show when the
  // whole file is compared below.
  writeText(cachePath(), std::string(500, 'x'));
#ifndef _WIN32
  fs::permissions(cachePath(), fs::perms::owner_read | fs::perms::owner_write);
#endif
  Cache c{"Ace", 2, "", ""};
  ASSERT_FALSE(SaveCache(c));
  EXPECT_EQ(slurp(cachePath()), R"({"nickname":"Ace","game_account_id":2})");
#ifndef _WIN32
  EXPECT_EQ(fs::status(cachePath()).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);
#endif
}

TEST_F(CacheFile, SaveFailsWhenTheFolderCantBeMade) {
  writeText(at("blocked"), "a file");
  // mkdirAll fails on the parent, so saveCacheAt returns before it writes anything, and the error
  // names the folder rather than launcher.json.
  Error err = saveCacheAt(at("blocked/launcher.json"), Cache{"Ace", 1, "", ""});
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs("mkdir " + at("blocked") + ": not a directory"));
}

TEST_F(CacheFile, SaveFailsWhenTheFileCantBeWritten) {
  fs::create_directories(cachePath());  // a folder in the file's place
  // The parent folder exists, so mkdirAll passes and the error comes from replaceFile. Only the
  // path is matched, not the rest of the text.
  Error err = SaveCache(Cache{"Ace", 1, "", ""});
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs(::testing::HasSubstr(cachePath())));
}

// Saves and loads from many threads: with saves serialised against loads, a
// load sees one of the saved records, never a file cut short.
TEST_F(CacheFile, ConcurrentSavesAndLoadsNeverSeeATornFile) {
  // The two records differ in each field, so a mix equals neither; nor does the empty record,
  // which loadCacheAt gives for a text cut short.
  const Cache a{std::string(4000, 'a'), 1, "D:\\", ""};
  const Cache b{std::string(3000, 'b'), 2, "", "E:"};
  // Saved before the threads start, since a load of a missing file would give the empty record and
  // count as bad.
  ASSERT_FALSE(SaveCache(a));
  std::atomic<int> bad{0}, saveErrors{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // i + t staggers the threads: at i = 0, threads 0 and 2 save b while 1 and 3 save a.
      for (int i = 0; i < 100; ++i)
        if (SaveCache((i + t) % 2 ? a : b)) ++saveErrors;
    });
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        Cache c = LoadCache();
        if (!(c == a) && !(c == b)) ++bad;
      }
    });
  // Has to come before the counters are read and the locals go: the threads hold them by
  // reference, and destroying a thread that is still joinable ends the program.
  for (auto& th : threads) th.join();
  EXPECT_EQ(saveErrors, 0);
  EXPECT_EQ(bad, 0);
  Cache last = LoadCache();
  EXPECT_TRUE(last == a || last == b);
}

// Two updates of different fields from two threads (Play's nickname, an
// install's source): each update keeps what the other wrote, so both fields
// end with their last values.
TEST_F(CacheFile, OverlappingUpdatesKeepEachOthersFields) {
  // Each update loads, changes one field and saves under UpdateCache's lock. Without it, this
  // thread could load, the other save a new source, and this one then write the old source back. A
  // failed ASSERT leaves only its lambda, so both joins still run.
  std::thread nicknames([] {
    for (int i = 0; i <= 150; ++i)
      ASSERT_FALSE(UpdateCache([i](Cache& c) { c.LastNickname = "player" + std::to_string(i); }));
  });
  std::thread sources([] {
    for (int i = 0; i <= 150; ++i)
      ASSERT_FALSE(UpdateCache([i](Cache& c) { c.InstallSrc = "D:\\disc" + std::to_string(i); }));
  });
  nicknames.join();
  sources.join();
  const Cache last = LoadCache();
  EXPECT_EQ(last.LastNickname, "player150");
  EXPECT_EQ(last.InstallSrc, "D:\\disc150");
}

}  // namespace
}  // namespace skid::local
