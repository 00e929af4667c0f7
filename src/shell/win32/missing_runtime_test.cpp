// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/missing_runtime.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/tempdir.h"
#include "platform/win32/util.h"
#include "shell/dialog_answers.h"
#include "shell/win32/environment.h"

namespace skid::shell::win32 {
namespace {

// Every text says why, names the log when there is one, and offers the browser.
TEST(MissingRuntime, TextSaysWhyWhereTheLogIsAndOffersTheBrowser) {
  Error why = newError("the Microsoft Edge WebView2 Runtime is not installed; install it from https://example.invalid/x");
  struct Case {
    NoWindow kind;
    const char* says;
  } cases[] = {
      {NoWindow::Missing, "The Microsoft Edge WebView2 Runtime is not installed; install it from https://example.invalid/x."},
      {NoWindow::Failed, "is installed but couldn't show the launcher's window"},
      {NoWindow::Crashed, "didn't come up the last time"},
      {NoWindow::Hung, "stopped answering"},
      {NoWindow::Failing, "kept failing"},
  };
  for (const auto& c : cases) {
    std::string text = noWindowText(c.kind, why, "C:\\data\\launcher.log");
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    EXPECT_NE(text.find("The launcher's log is C:\\data\\launcher.log."), std::string::npos) << text;
    EXPECT_NE(text.find("web browser instead?"), std::string::npos) << text;
    EXPECT_EQ(noWindowText(c.kind, why, "").find("log"), std::string::npos) << "no log, no mention";
  }
  std::string failed = failureText(newError("couldn't make the window: no"), "C:\\l.log");
  EXPECT_EQ(failed, "The launcher couldn't start.\n\nCouldn't make the window: no.\n\nThe launcher's log is C:\\l.log.");
}

// A reinstall is offered only where one can mend the failure: not for a
// refusal or a full disk, which come back after any reinstall.
TEST(MissingRuntime, ReinstallOfferedOnlyWhereItHelps) {
  struct Case {
    const char* name;
    Error why;
    bool offered;
  } cases[] = {
      {"a runtime's own failure", runtimeError("couldn't start the WebView2 Runtime", E_FAIL), true},
      {"no such interface", runtimeError("couldn't make the WebView2 view", E_NOINTERFACE), true},
      {"access denied", runtimeError("couldn't start the WebView2 Runtime", E_ACCESSDENIED), false},
      {"disk full", runtimeError("couldn't start the WebView2 Runtime", HRESULT_FROM_WIN32(ERROR_DISK_FULL)), false},
      {"out of memory", runtimeError("couldn't make the WebView2 view", E_OUTOFMEMORY), false},
      {"a library the system refused", platform::win::winError("LoadLibrary", "C:\\rt\\x.dll", ERROR_ACCESS_DENIED),
       false},
      {"a library that isn't one", platform::win::winError("LoadLibrary", "C:\\rt\\x.dll", ERROR_BAD_EXE_FORMAT),
       true},
      {"a plain error", newError("no entry point"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (NoWindow kind : {NoWindow::Failed, NoWindow::Failing}) {
      std::string text = noWindowText(kind, c.why, "");
      EXPECT_EQ(text.find("Installing the runtime again from") != std::string::npos, c.offered) << text;
      EXPECT_EQ(text.find("won't mend this") != std::string::npos, !c.offered) << text;
    }
  }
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
