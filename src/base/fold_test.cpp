// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/fold.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace skid {
namespace {

TEST(Fold, LowerText) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"ASCII Mixed 123", "ascii mixed 123"},
      {"ÀÖØÞ", "àöøþ"},         // Latin-1, around the × sign
      {"×÷ß", "×÷ß"},           // no case
      {"ĀĂĹŸŹ", "āăĺÿź"},       // Latin Extended-A, both alternations and Ÿ
      {"ǄǅƁȺ", "ǆǆɓⱥ"},         // Latin Extended-B irregulars
      {"İ", "i"},               // dotted capital I lower-cases to plain i
      {"ſ", "ſ"},               // long s is already lower case
      {"\u212A", "k"},          // Kelvin sign
      {"ΣΑΣ Привет", "σασ привет"},
      {"ＡＢ", "ａｂ"},           // fullwidth
      {"\U00010400", "\U00010428"},  // Deseret, four-byte runes
      {"A\xff\xc0\x80Z\xe2\x82", "a\xff\xc0\x80z\xe2\x82"},  // invalid bytes kept
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(lowerText(in), want) << in;
}

TEST(Fold, EqualFoldUnicode) {
  const struct {
    std::string_view a, b;
    bool want;
  } cases[] = {
      {"Skid", "Skid", true},
      {"SKID", "skid", true},
      {"\u017Fkid", "Skid", true},     // long s folds to s
      {"S\u212AID", "skid", true},     // Kelvin sign folds to k
      {"SK\u0130D", "skid", false},    // dotted capital I matches only itself
      {"sk\u0131d", "skid", false},    // dotless i is its own letter
      {"Skid ", "Skid", false},
      {"Skids", "Skid", false},
      {"Skid Racing", "Skid", false},
      {"Ϲ", "ϲ", true},
      {"µ", "Μ", true},                // micro sign folds to Greek mu
      {"ς", "Σ", true},                // final sigma
      {"ß", "ss", false},              // simple folding only
      {"\xff", "\xfe", false},         // invalid bytes compare as bytes
      {"a\xff", "A\xff", true},
      {"", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equalFold(c.a, c.b), c.want) << c.a << " vs " << c.b;
    EXPECT_EQ(equalFold(c.b, c.a), c.want) << c.b << " vs " << c.a;
  }
}

// Protocol tokens fold ASCII letters only: the Kelvin sign and the long s
// that names fold are other characters here.
TEST(Fold, EqualFoldASCII) {
  const struct {
    std::string_view a, b;
    bool want;
  } cases[] = {
      {"Content-Length", "content-length", true},
      {"AUTHORIZATION", "Authorization", true},
      {"S\u212AID", "skid", false},
      {"\u017Fkid", "skid", false},
      {"ÀB", "àb", false},  // only ASCII letters fold
      {"ÀB", "Àb", true},
      {"key", "keys", false},
      {"", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equalFoldASCII(c.a, c.b), c.want) << c.a << " vs " << c.b;
    EXPECT_EQ(equalFoldASCII(c.b, c.a), c.want) << c.b << " vs " << c.a;
  }
}

}  // namespace
}  // namespace skid
