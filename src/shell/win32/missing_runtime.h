// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the launcher does when the WebView2 Runtime is missing, fails to
// come up, or crashed the last start: it says so and offers the browser
// shell instead, so a player is never left without a launcher. Failures
// with nothing to offer get a message box of their own.
#include <functional>
#include <memory>
#include <string>

#include "base/error.h"

namespace skid::shell {
class DialogAnswers;
}

namespace skid::shell::win32 {

enum class MissingRuntimeChoice {
  Browser,  // serve the launcher and open it in the default browser
  Quit,
};

// Why there is no window this time.
enum class NoWindow {
  Missing,  // no runtime: findRuntime's error says what to install and where from
  Failed,   // a runtime is there but failed before the page's first call
  Crashed,  // the last start died before the page's first call
  Hung,     // the runtime stopped answering before the page's first call
  Failing,  // the runtime's processes kept failing under the page
};

// The message box's text: why there is no window, where the launcher's log
// is (when it has one), and the offer.
std::string noWindowText(NoWindow kind, const Error& why, const std::string& logPath);

// A start-up failure's text: the error and where the log is.
std::string failureText(const Error& why, const std::string& logPath);

// The player's choice. Scripted answers (a development build's test
// dialogs) take the place of the question: a line "browser" picks the
// browser, anything else (or no line at all) quits. Without them `ask`
// puts the question and returns true for the browser.
MissingRuntimeChoice chooseOnMissingRuntime(const std::shared_ptr<DialogAnswers>& answers,
                                            const std::function<bool()>& ask);

// Asks with a Yes/No message box; true for Yes.
bool askOpenInBrowser(const std::string& title, const std::string& text);

// Gives the page's address to open by hand, when the system browser
// couldn't be opened: a dialog in front of the player's windows with a
// button that copies the address, until the player closes it.
void tellAddress(const std::string& title, const std::string& address);

// Tells with an error message box and waits for OK.
void showFailure(const std::string& title, const std::string& text);

}  // namespace skid::shell::win32
