#include "shell/win32/missing_runtime.h"

#include <windows.h>

#include <cctype>

#include "platform/win32/util.h"
#include "shell/dialog_answers.h"

namespace skid::shell::win32 {

std::string missingRuntimeText(const Error& why) {
  std::string reason = why.text();
  if (!reason.empty()) reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
  return "The launcher's window needs the Microsoft Edge WebView2 Runtime.\n\n" + reason +
         ".\n\nOpen the launcher in your web browser instead?";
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

}  // namespace skid::shell::win32
