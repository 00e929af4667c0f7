// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/missing_runtime.h"

#include <windows.h>
#include <commctrl.h>

#include <cctype>

#include "platform/win32/util.h"
#include "shell/dialog_answers.h"
#include "shell/win32/desktop.h"
#include "shell/win32/environment.h"
#include "shell/win32/front_owner.h"
#include "shell/win32/runtime.h"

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

// What may mend a runtime that failed: a reinstall only where one can.
std::string advice(const Error& why) {
  if (reinstallMayHelp(why))
    return std::string("Installing the runtime again from ") + kRuntimeDownloadURL + " may mend it.";
  return "Installing the runtime again won't mend this: check that the disk has free space and that no other "
         "program holds the launcher's files.";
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
             sentence(why) + "\n\n" + advice(why);
      break;
    case NoWindow::Hung:
      text = "The launcher's window didn't come up: the Microsoft Edge WebView2 Runtime stopped answering.\n\n" +
             sentence(why) + "\n\nThe window is tried again once the launcher's page has worked in the browser.";
      break;
    case NoWindow::Failing:
      text = "The Microsoft Edge WebView2 Runtime kept failing while it showed the launcher's window.\n\n" +
             sentence(why) + "\n\n" + advice(why);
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

void tellAddress(const std::string& title, const std::string& address) {
  using platform::win::widen;
  constexpr int kCopy = 100;
  const std::wstring caption = widen(title);
  const std::wstring text = widen("Your web browser couldn't be opened. Open this address in it to use the launcher; "
                                  "the launcher keeps serving it until you close this message:\n\n" + address);
  const TASKDIALOG_BUTTON buttons[] = {{kCopy, L"Copy the address"}};
  struct Context {
    std::string address;
  } context{address};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  FrontOwner owner;
  config.hwndParent = owner.window();
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_CLOSE_BUTTON;
  config.pszWindowTitle = caption.c_str();
  config.pszMainIcon = TD_WARNING_ICON;
  config.pszContent = text.c_str();
  config.pButtons = buttons;
  config.cButtons = 1;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&context);
  // The copy button copies and leaves the dialog open.
  config.pfCallback = [](HWND dialog, UINT note, WPARAM wp, LPARAM, LONG_PTR data) -> HRESULT {
    if (note != TDN_BUTTON_CLICKED || wp != kCopy) return S_OK;
    (void)setClipboardText(dialog, reinterpret_cast<Context*>(data)->address);  // nothing more to do without one
    return S_FALSE;
  };
  // Only the common controls of version 6 (the launcher's manifest asks for
  // them) have the task dialog: looked up, so that no program without them
  // fails to load.
  using TaskDialogFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  HMODULE controls = LoadLibraryW(L"comctl32.dll");
  auto taskDialog = controls ? reinterpret_cast<TaskDialogFn>(
                                   reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")))
                             : nullptr;
  if (!taskDialog || FAILED(taskDialog(&config, nullptr, nullptr, nullptr)))
    MessageBoxW(owner.window(), text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

void showFailure(const std::string& title, const std::string& text) {
  using platform::win::widen;
  MessageBoxW(nullptr, widen(text).c_str(), widen(title).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace skid::shell::win32

