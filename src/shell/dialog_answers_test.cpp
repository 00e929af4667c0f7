// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/dialog_answers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "base/tempdir.h"

namespace skid::shell {
namespace {

void append(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::app) << text;
}

// One answer file through a test's life: what the test appends before a
// dialog, and what that dialog gets (nullopt: an error).
TEST(DialogAnswers, TakesOneLinePerDialogReadingAfresh) {
  auto dir = TempDir::make("", "skid-answers-*");
  ASSERT_TRUE(dir) << dir.error().text();
  const auto file = dir->path() / "answers";
  struct Step {
    const char* appended;
    std::optional<std::string> answer;
  } steps[] = {
      {nullptr, std::nullopt},               // no file yet
      {"", std::nullopt},                    // an empty file has no line
      {"/games/Skid\n", "/games/Skid"},      //
      {"", std::nullopt},                    // every line taken
      {"\n", ""},                            // an empty line is a cancel
      {"D:\\Skid.iso\r\n", "D:\\Skid.iso"},  // Windows line ends
      {"/a\n\n/b", "/a"},                    // several at once, taken in order
      {"", ""},
      {"", "/b"},                            // a last line without its end
      {"", std::nullopt},
      {"\n/c d/é\n", "/c d/é"},              // "/b" ends there; spaces and UTF-8 unchanged
  };
  DialogAnswers answers(file);
  int i = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << i++);
    if (s.appended) append(file, s.appended);
    auto got = answers.next();
    if (!s.answer) {
      EXPECT_FALSE(got) << "got " << *got;
      continue;
    }
    ASSERT_TRUE(got) << got.error().text();
    EXPECT_EQ(*got, *s.answer);
  }
}

TEST(DialogAnswers, NoLineLeftNamesTheFile) {
  auto dir = TempDir::make("", "skid-answers-*");
  ASSERT_TRUE(dir) << dir.error().text();
  const auto file = dir->path() / "answers";
  append(file, "");
  auto got = DialogAnswers(file).next();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().text(), "no dialog answer left in \"" + file.string() + "\"");
}

TEST(DialogAnswers, OnlyADevelopmentBuildReadsTheVariable) {
  struct Case {
    const char* env;  // nullptr: unset
    bool devBuild;
    std::string want;
  } cases[] = {
      {"/tmp/answers", true, "/tmp/answers"},
      {"/tmp/answers", false, ""},
      {"", true, ""},
      {nullptr, true, ""},
  };
  for (const auto& c : cases) {
    if (c.env) setenv("SKID_TEST_DIALOGS", c.env, 1);
    else unsetenv("SKID_TEST_DIALOGS");
    std::string file = dialogAnswersFile(c.devBuild);
    EXPECT_EQ(file, c.want) << (c.env ? c.env : "(unset)") << " dev " << c.devBuild;
    EXPECT_EQ(DialogAnswers::from(file) != nullptr, !c.want.empty());
  }
  unsetenv("SKID_TEST_DIALOGS");
}

}  // namespace
}  // namespace skid::shell
