#include "shell/win32/missing_runtime.h"

#include <windows.h>

#include <cctype>

#include "platform/win32/util.h"
#include "shell/win32/runtime.h"
#include "shell/dialog_answers.h"

namespace skid::shell::win32 {

namespace {

std::string sentence(const Error& why) {
  std::string text = why.text();
  if (text.empty()) return text;
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text + ".";
}

std::string logLine(const std::string& logPath) {
  return logPath.empty() ? "" : "\n\nThe launcher's log is " + logPath + ".";
}

}  // namespace

std::string noWindowText(NoWindow kind, const Error& why, const std::string& logPath) {
  std::string text;
  switch (kind) {
    case NoWindow::Missing:
      text = "The launcher's window needs the Microsoft Edge WebView2 Runtime.\n\n" + sentence(why);
      break;
    case NoWindow::Failed:
      text = "The Microsoft Edge WebView2 Runtime is installed but couldn't show the launcher's window.\n\n" +
             sentence(why) + "\n\nInstalling the runtime again from " + kRuntimeDownloadURL + " may mend it.";
      break;
    case NoWindow::Crashed:
      text = "The launcher's window didn't come up the last time the launcher started: the Microsoft Edge "
             "WebView2 Runtime may have crashed. The window is tried again once the launcher's page has "
             "worked in the browser.";
      break;
  }
  return text + logLine(logPath) + "\n\nOpen the launcher in your web browser instead?";
}

std::string failureText(const Error& why, const std::string& logPath) {
  return "The launcher couldn't start.\n\n" + sentence(why) + logLine(logPath);
}

MissingRuntimeChoice chooseOnMissingRuntime(const std::shared_ptr<DialogAnswers>& answers,
                                            const std::function<bool()>& ask) {
  if (answers) {
    auto line = answers->next();
    return line && *line == "browser" ? MissingRuntimeChoice::Browser : MissingRuntimeChoice::Quit;
  }
  return ask() ? MissingRuntimeChoice::Browser : MissingRuntimeChoice::Quit;
}

bool askOpenInBrowser(const std::string& title, const std::string& text) {
  using platform::win::widen;
  int pressed = MessageBoxW(nullptr, widen(text).c_str(), widen(title).c_str(),
                            MB_YESNO | MB_ICONWARNING | MB_SETFOREGROUND);
  return pressed == IDYES;
}

void showFailure(const std::string& title, const std::string& text) {
  using platform::win::widen;
  MessageBoxW(nullptr, widen(text).c_str(), widen(title).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace skid::shell::win32

