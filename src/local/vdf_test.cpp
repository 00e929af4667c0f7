// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/vdf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/error_test_support.h"
#include "base/tempdir.h"
#include "local/steam_files_test_support.h"

namespace skid::local {
namespace {

// Tokens written compactly: texts in brackets, braces as themselves.
std::string show(const std::vector<vdfToken>& tokens) {
  std::string s;
  for (const auto& t : tokens) {
    if (t.kind == vdfKind::open) s += "{";
    else if (t.kind == vdfKind::close) s += "}";
    else s += "[" + t.text + "]";
  }
  return s;
}

// A tree written compactly: {key=value,key={...}} in key order.
std::string show(const vdf& node) {
  if (!node.isBlock()) return node.value;
  std::string s = "{";
  for (const auto& [key, child] : *node.keys) {
    if (s.size() > 1) s += ",";
    s += key + "=" + show(child);
  }
  return s + "}";
}

// Input text and its expected compact form.
struct TextCase {
  const char* name;
  std::string_view text;
  std::string_view want;
};

TEST(VDFTokens, Table) {
  const TextCase cases[] = {
      {"doubled backslashes of a Windows path", R"("C:\\Games\\Steam")", R"([C:\Games\Steam])"},
      {"backslash n is the letter n", R"("a\nb")", "[anb]"},
      {"escaped quote and backslash", R"("say \"hi\" \\o/")", R"([say "hi" \o/])"},
      {"backslash as the last byte of the text", R"("abc\)", R"([abc\])"},
      {"comment after a value", "\"a\" \"b\" // note\n\"c\"", "[a][b][c]"},
      {"comment up to the end of the text", "\"a\" //", "[a]"},
      {"comment ends at the line feed only", "// x\r\"a\"\n\"b\"", "[b]"},
      {"slashes inside quoted text", R"("http://example.invalid/x")", "[http://example.invalid/x]"},
      {"unclosed quote runs to the end", "\"a\" \"rest of\nthe file", "[a][rest of\nthe file]"},
      {"empty quoted text", R"("" "")", "[][]"},
      {"bare words end at space, brace and quote", "key value{x}a\"b\"", "[key][value]{[x]}[a][b]"},
      {"single slash and // inside a bare word", "a/b c//d /e", "[a/b][c//d][/e]"},
      {"platform tag is a bare word", R"("k" "v" [$WIN32])", "[k][v][[$WIN32]]"},
      {"only space, tab, CR and LF separate", "a\vb\fc\td", "[a\vb\fc][d]"},
      {"braces", "{}{", "{}{"},
      {"nothing", "", ""},
      {"NUL bytes are ordinary bytes", std::string_view("a\0b \"c\0\"", 8), std::string_view("[a\0b][c\0]", 9)},
  };
  for (const auto& c : cases) EXPECT_EQ(show(vdfTokens(c.text)), c.want) << c.name;
}

TEST(ParseVDF, Table) {
  const TextCase cases[] = {
      {"nested blocks", R"("a" { "b" "1" "c" { "d" "2" } } "e" "3")", "{a={b=1,c={d=2}},e=3}"},
      {"keys are lower-cased", R"("AppState" { "InstallDir" "Skid" })", "{appstate={installdir=Skid}}"},
      {"keys are lower-cased beyond ASCII", R"("ÀÉÎ" "1" "ΣΑΣ" "2")", "{àéî=1,σασ=2}"},
      {"values keep their case", R"("k" "MiXeD")", "{k=MiXeD}"},
      {"missing closing brace of the outer block", R"("a" { "b" "1")", "{a={b=1}}"},
      {"missing closing braces of nested blocks", R"("a" { "b" { "c" "1")", "{a={b={c=1}}}"},
      {"key before } is dropped and closes its block", R"("a" { "b" "1" "c" } "d" "2")", "{a={b=1},d=2}"},
      {"key before } at the top ends the parse", R"("a" "1" "b" } "c" "2")", "{a=1}"},
      {"{ where a key belongs ends the parse", R"("a" "1" { "b" "2" } "c" "3")", "{a=1}"},
      {"{ where a key belongs ends every block", R"("x" { "a" "1" { "b" "2" } } "y" "3")", "{x={a=1}}"},
      {"a key as the last token is dropped", R"("a" "1" "b")", "{a=1}"},
      {"stray } at the top ignores the rest", R"("a" "1" } "b" "2")", "{a=1}"},
      {"later duplicate leaf wins", R"("a" "1" "A" "2")", "{a=2}"},
      {"later leaf replaces a block", R"("a" { "b" "1" } "a" "2")", "{a=2}"},
      {"later block replaces a leaf", R"("a" "1" "a" { "b" "1" })", "{a={b=1}}"},
      {"later block replaces a block whole", R"("a" { "b" "1" } "a" { "c" "2" })", "{a={c=2}}"},
      {"empty block", R"("a" {})", "{a={}}"},
      {"empty key", R"("" "v")", "{=v}"},
      {"bare words as keys and values", "a b\nc { d e }", "{a=b,c={d=e}}"},
      {"nothing", "", "{}"},
      {"only a comment", "// nothing here", "{}"},
      // An editor's byte-order mark is no part of the first key.
      {"byte-order mark before a quoted key", "\xEF\xBB\xBF\"a\" { \"b\" \"1\" }", "{a={b=1}}"},
      {"byte-order mark before a bare key", "\xEF\xBB\xBF" "a { b 1 }", "{a={b=1}}"},
      {"byte-order mark with CRLF lines", "\xEF\xBB\xBF\"a\"\r\n{\r\n\t\"b\"\t\"1\"\r\n}\r\n", "{a={b=1}}"},
      {"only a byte-order mark", "\xEF\xBB\xBF", "{}"},
      {"a byte-order mark later is an ordinary word", "\"a\" \"1\" \xEF\xBB\xBF \"2\"", "{a=1,\xEF\xBB\xBF=2}"},
      {"half a byte-order mark stays", "\xEF\xBB\"a\" \"1\"", "{\xEF\xBB=a}"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(parseVDF(c.text)), c.want) << c.name;
}

TEST(ParseVDF, SteamFilesAsWindowsWritesThem) {
  vdf today = parseVDF(fixtures::libraryFolders);
  const vdf* path0 = today.get({"libraryfolders", "0", "path"});
  const vdf* path1 = today.get({"LibraryFolders", "1", "Path"});
  ASSERT_TRUE(path0 && path1);
  EXPECT_EQ(path0->value, R"(C:\Program Files (x86)\Steam)");
  EXPECT_EQ(path1->value, R"(D:\Games\SteamLibrary)");
  const vdf* apps = today.get({"libraryfolders", "0", "apps"});
  ASSERT_TRUE(apps && apps->isBlock());
  EXPECT_EQ(apps->keys->size(), 2u);

  vdf old = parseVDF(fixtures::libraryFoldersOld);
  const vdf* entry = old.get({"libraryfolders", "1"});
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->isBlock());
  EXPECT_EQ(entry->value, R"(D:\Games\SteamLibrary)");

  std::string manifest = std::string(fixtures::appManifestHead) + "Skid" + std::string(fixtures::appManifestTail);
  vdf app = parseVDF(manifest);
  const vdf* dir = app.get({"AppState", "installdir"});
  ASSERT_TRUE(dir);
  EXPECT_EQ(dir->value, "Skid");
  const vdf* depot = app.get({"appstate", "installeddepots", "228981", "size"});
  ASSERT_TRUE(depot);
  EXPECT_EQ(depot->value, "1207959552");
}

TEST(VDFGet, PathsAndLetterCase) {
  const vdf root = parseVDF(R"("AppState" { "installdir" "Skid" "UserConfig" { "language" "english" } })");
  struct Case {
    const char* name;
    std::initializer_list<std::string_view> path;
    const char* want;  // nullptr: absent
  } cases[] = {
      {"exact case", {"appstate", "installdir"}, "Skid"},
      {"any case", {"APPSTATE", "InstallDir"}, "Skid"},
      {"mixed case", {"aPPsTATE", "userconfig", "LANGUAGE"}, "english"},
      {"missing key", {"appstate", "buildid"}, nullptr},
      {"through a leaf", {"appstate", "installdir", "x"}, nullptr},
      {"missing top key", {"libraryfolders"}, nullptr},
  };
  for (const auto& c : cases) {
    const vdf* got = root.get(c.path);
    if (!c.want) {
      EXPECT_EQ(got, nullptr) << c.name;
    } else {
      ASSERT_NE(got, nullptr) << c.name;
      EXPECT_EQ(got->value, c.want) << c.name;
    }
  }
  EXPECT_EQ(root.get({}), &root);
  const vdf leaf{"v", std::nullopt};
  EXPECT_EQ(leaf.get({}), &leaf);
  EXPECT_EQ(leaf.get({"v"}), nullptr);
}

// Deep nesting is read without recursion; content below the depth limit is
// dropped but the braces still balance, so what follows is read normally.
TEST(ParseVDF, DeepNestingStaysOnTheHeap) {
  const std::size_t levels = 200'000;
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += "\"a\"{\"v\" \"" + std::to_string(i) + "\"";
  text.append(levels, '}');
  text += R"( "after" "yes")";
  const vdf root = parseVDF(text);

  const vdf* node = &root;
  std::size_t depth = 0;
  while (const vdf* next = node->get({"a"})) {
    node = next;
    ++depth;
  }
  EXPECT_EQ(depth, vdfMaxDepth);
  EXPECT_TRUE(node->isBlock());
  EXPECT_TRUE(node->keys->empty());
  const vdf* last = root.get({"a"});
  for (std::size_t i = 1; i + 1 < vdfMaxDepth; ++i) last = last->get({"a"});
  ASSERT_TRUE(last->get({"v"}));
  EXPECT_EQ(last->get({"v"})->value, std::to_string(vdfMaxDepth - 2));
  ASSERT_TRUE(root.get({"after"}));
  EXPECT_EQ(root.get({"after"})->value, "yes");

  // Unbalanced the other way: a million opening braces with no keys.
  EXPECT_EQ(show(parseVDF(R"("k" "v" )" + std::string(levels, '{'))), "{k=v}");
}

TEST(ReadVDF, FilesAndFailures) {
  auto dir = TempDir::make("", "skid-vdf-*");
  ASSERT_THAT(dir, IsOk());
  const auto file = dir->path() / "libraryfolders.vdf";
  std::ofstream(file, std::ios::binary) << fixtures::libraryFoldersOld;

  auto read = readVDF(file);
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->get({"libraryfolders", "2"}));
  EXPECT_EQ(read->get({"libraryfolders", "2"})->value, R"(E:\SteamLibrary)");
  EXPECT_FALSE(readVDF(dir->path() / "missing.vdf"));
  EXPECT_FALSE(readVDF(dir->path()));

  std::ofstream(dir->path() / "empty.vdf");
  auto empty = readVDF(dir->path() / "empty.vdf");
  ASSERT_TRUE(empty);
  EXPECT_EQ(show(*empty), "{}");
}

}  // namespace
}  // namespace skid::local
