#include "shell/win32/missing_runtime.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/tempdir.h"
#include "shell/dialog_answers.h"

namespace skid::shell::win32 {
namespace {

TEST(MissingRuntime, TextSaysWhatToInstallAndOffersTheBrowser) {
  std::string text = missingRuntimeText(
      newError("the Microsoft Edge WebView2 Runtime is not installed; install it from https://example.invalid/x"));
  EXPECT_NE(text.find("The Microsoft Edge WebView2 Runtime is not installed; install it from https://example.invalid/x"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("web browser instead?"), std::string::npos) << text;
}

// Scripted answers stand in for the player, and the real question is then
// never put; without them the question decides.
TEST(MissingRuntime, Choice) {
  auto dir = TempDir::make("", "skid-runtime-*");
  ASSERT_TRUE(dir);
  struct Case {
    const char* name;
    const char* answers;  // null: no scripted answers
    bool playerSaysYes;
    MissingRuntimeChoice want;
    bool asked;
  } cases[] = {
      {"scripted browser", "browser\n", false, MissingRuntimeChoice::Browser, false},
      {"scripted other", "quit\n", true, MissingRuntimeChoice::Quit, false},
      {"scripted but empty", "", true, MissingRuntimeChoice::Quit, false},
      {"player says yes", nullptr, true, MissingRuntimeChoice::Browser, true},
      {"player says no", nullptr, false, MissingRuntimeChoice::Quit, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<DialogAnswers> answers;
    if (c.answers) {
      auto file = dir->path() / ("answers" + std::to_string(n++));
      std::ofstream(file) << c.answers;
      answers = DialogAnswers::from(file.string());
    }
    bool asked = false;
    auto got = chooseOnMissingRuntime(answers, [&] {
      asked = true;
      return c.playerSaysYes;
    });
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(asked, c.asked);
  }
}

}  // namespace
}  // namespace skid::shell::win32
