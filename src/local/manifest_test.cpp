// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/manifest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "local/builtin_data.h"
#include "reference_game.h"
#include "base/error_test_support.h"
#include "base/ignore.h"

namespace skid::local {
namespace {

const std::string A = std::string(64, 'a'), B = std::string(64, 'b');

TEST(Manifest, Parses) {
  struct Case {
    std::string what, text;
    std::vector<manifestEntry> want;
  } cases[] = {
      {"one row", A + " 10 game/Skid.exe\n", {{{"game/Skid.exe", A, 10}}}},
      {"CRLF like LF, white space around ignored", "\r\n " + A + " 10 game/a\r\n" + B + " 20 game/b\r\n\n",
       {{{"game/a", A, 10}}, {{"game/b", B, 20}}}},
      {"spaces stay in the path", A + " 1 game/UI/my movie.bik", {{{"game/UI/my movie.bik", A, 1}}}},
      {"same path twice: one entry, two candidates", A + " 1 game/Skid.exe\n" + B + " 2 game/x\n" + B + " 3 game/Skid.exe",
       {{{"game/Skid.exe", A, 1}, {"game/Skid.exe", B, 3}}, {{"game/x", B, 2}}}},
      {"alternatives", A + " 5 game/a.txt|game/B.txt", {{{"game/a.txt", A, 5}, {"game/B.txt", A, 5}}}},
      {"signed sizes", A + " +5 game/a\n" + A + " -1 game/b", {{{"game/a", A, 5}}, {{"game/b", A, -1}}}},
  };
  for (const auto& c : cases) {
    auto got = parseManifest(c.text);
    ASSERT_THAT(got, IsOk()) << c.what;
    EXPECT_EQ(*got, c.want) << c.what;
  }
}

TEST(Manifest, BadLinesAreQuotedAsRead) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {A + " 1 game/a\n\n" + B + " 2 game/b", R"(bad manifest line "")"},
      {A + " 1 game/a\r\n\r\n" + B + " 2 game/b", R"(bad manifest line "\r")"},
      {A + "  1 game/a", "bad manifest line \"" + A + "  1 game/a\""},
      {A + " ten game/a\r\n", "bad manifest line \"" + A + " ten game/a\""},
      {A + " 1x game/a", "bad manifest line \"" + A + " 1x game/a\""},
      {A + " 99999999999999999999 game/a", "bad manifest line \"" + A + " 99999999999999999999 game/a\""},
      {A + " 1", "bad manifest line \"" + A + " 1\""},
      {A + " + game/a", "bad manifest line \"" + A + " + game/a\""},
      {"", R"(bad manifest line "")"},
  };
  for (const auto& c : cases) {
    auto got = parseManifest(c.text);
    ASSERT_FALSE(got) << c.text;
    EXPECT_THAT(got, ErrorIs(c.error));
  }
}

TEST(Manifest, BuiltInAndItsWindowsForm) {
  std::string_view text = manifestText();
  EXPECT_TRUE(text.ends_with("\n"));
  auto rows = parseManifest(text);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->size(), 126u);

  std::string windows = gameManifest();
  EXPECT_FALSE(windows.ends_with("\n"));
  EXPECT_EQ(std::count(windows.begin(), windows.end(), '\n') + 1, 120);
  auto entries = parseManifest(windows);
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->size(), 119u);
  for (const auto& e : *entries) {
    EXPECT_FALSE(e.front().path.starts_with("dlls/"));
    if (e.front().path == "game/english.txt") {
      ASSERT_EQ(e.size(), 5u);
      EXPECT_EQ(e[2].path, "game/German.txt");
    }
    if (e.front().path == "game/Skid.exe") {
      ASSERT_EQ(e.size(), 2u) << "the second accepted executable joins the entry";
      EXPECT_EQ(e[1], skid12Alternative());
    }
  }
}

TEST(Manifest, WindowsFormKeepsMalformedLinesForTheParser) {
  std::string text = A + " 1 dlls/x.dll\r\n" + A + " 3 game/French.txt\n" + B + " 7 game/french.txt\n" + A +
                     " 9 game/english.txt\njunk line\r\n";
  auto alt = skid12Alternative();
  EXPECT_EQ(windowsManifest(text), A + " 3 game/French.txt\n" + B +
                                       " 7 game/english.txt|game/french.txt|game/German.txt|game/Italian.txt|game/Spanish.txt\n"
                                       "junk line\n" +
                                       alt.sum + " " + std::to_string(alt.size) + " game/Skid.exe");
}

TEST(Manifest, BuiltInDataIsMadeFromTheReferenceGame) {
  // Catches a change to the reference game that the committed data doesn't follow.
  for (const auto& [name, content] : testing::buildData())
    EXPECT_EQ(builtinData(name), content) << name << ": run skid-reference-game data src/local/data";
}

}  // namespace
}  // namespace skid::local

namespace skid::local {
namespace {

// Random manifests: the parser and the Windows form never crash; whatever
// parses has a whole entry per row.
TEST(Manifest, SurvivesRandomText) {
  std::mt19937 rng(7);
  const std::string pieces[] = {" ", "  ", "\n", "\r\n", "\r", "|", "/", "game/", "dlls/", "-", "+", "0", "9",
                                "99999999999999999999", A, "game/english.txt", "\t", "\xff", std::string(1, '\0')};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int i = 0, n = rng() % 24; i < n; ++i) text += pieces[rng() % std::size(pieces)];
    auto parsed = parseManifest(text);
    if (parsed) {
      for (const auto& entry : *parsed) ASSERT_FALSE(entry.empty());
    }
    ignore(parseManifest(windowsManifest(text)), "only its not throwing counts");
  }
}

}  // namespace
}  // namespace skid::local
