#pragma once
// What the launcher does when the WebView2 Runtime is missing: it says what
// to install and offers the browser shell instead, so a player is never
// left without a launcher.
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

// The message box's text: why there is no window (findRuntime's error, which
// says what to install and where from) and the offer.
std::string missingRuntimeText(const Error& why);

// The player's choice. Scripted answers (a development build's test
// dialogs) take the place of the question: a line "browser" picks the
// browser, anything else (or no line at all) quits. Without them `ask`
// puts the question and returns true for the browser.
MissingRuntimeChoice chooseOnMissingRuntime(const std::shared_ptr<DialogAnswers>& answers,
                                            const std::function<bool()>& ask);

// Asks with a Yes/No message box; true for Yes.
bool askOpenInBrowser(const std::string& title, const std::string& text);

}  // namespace skid::shell::win32
