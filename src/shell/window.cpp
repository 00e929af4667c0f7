// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <chrono>
#include <future>

#include "base/detached.h"
#include "shell/bridge.h"
#include "shell/dialog_answers.h"
#include "shell/page_release.h"
#include "shell/shell.h"
#include "shell/system_browser.h"

namespace skid::shell {

using namespace std::chrono_literals;

Window::Window(std::shared_ptr<DialogAnswers> answers) : answers_(std::move(answers)) {}
Window::~Window() = default;

// Each posted job holds the window, so a caller may drop its last reference
// right after posting.

void Window::emit(const std::string& name, const Json& data) {
  dispatch([self = shared_from_this(), m = eventMessage(name, data)]() mutable { self->toPage(std::move(m)); });
}

void Window::unminimise() {
  dispatch([self = shared_from_this()] { self->unminimise_impl(); });
}

void Window::show() {
  dispatch([self = shared_from_this()] { self->show_impl(); });
}

void Window::openURL(const std::string& url) { openURL_impl(url); }

void Window::openURL_impl(const std::string& url) { (void)openInSystemBrowser(url); }

Result<std::string> Window::chooseFolder(const std::string& title) {
  if (answers_) return answers_->next();
  return waitForDialog([self = shared_from_this(), title](DialogDone done) {
    self->chooseFolder_impl(title, std::move(done));
  });
}

Result<std::string> Window::chooseFile(const std::string& title, const std::string& filterName,
                                       const std::string& pattern) {
  if (answers_) return answers_->next();
  return waitForDialog([self = shared_from_this(), title, filterName, pattern](DialogDone done) {
    self->chooseFile_impl(title, filterName, pattern, std::move(done));
  });
}

void Window::setClipboard(const std::string& text) {
  dispatch([self = shared_from_this(), text] { self->setClipboard_impl(text); });
}

void Window::quit() {
  dispatch([self = shared_from_this()] { self->quit_impl(); });
}

void Window::pageLoading() {
  listening_ = false;
  gone_ = false;
}

void Window::pageListening() {
  listening_ = true;
  if (!asleep_)
    for (auto& m : std::exchange(held_, {})) post_impl(m);
}

void Window::pageAsleep(bool yes) {
  asleep_ = yes;
  if (!yes && listening_)
    for (auto& m : std::exchange(held_, {})) post_impl(m);
}

void Window::pageGone() {
  ++pageNumber_;
  listening_ = false;
  gone_ = true;
  held_.clear();
}

void Window::toPage(std::string message) {
  if (gone_) return;
  if (listening_ && !asleep_) return post_impl(message);
  held_.push_back(std::move(message));
}

void Window::takeCall(CallHandler call, std::string request) {
  runDetached([self = shared_from_this(), page = pageNumber_, call = std::move(call), request = std::move(request)] {
    auto onReleasable = [self, page](bool yes) {
      self->dispatch([self, page, yes] {
        if (self->pageNumber_ == page) self->releasable_impl(yes);
      });
    };
    std::string answer = encodeJSON(answerCall(withPageSignals(call, onReleasable), request));
    self->dispatch([self, page, answer = std::move(answer)]() mutable {
      if (self->pageNumber_ == page) self->toPage(std::move(answer));
    });
  });
}

Result<std::string> Window::waitForDialog(std::function<void(DialogDone)> open) {
  if (onUiThread()) return failure(newError("a dialog can't wait on the window's own thread"));
  auto chosen = std::make_shared<std::promise<Result<std::string>>>();
  auto answer = chosen->get_future();
  dispatch([open = std::move(open), chosen] {
    open([chosen](Result<std::string> path) { chosen->set_value(std::move(path)); });
  });
  // A window closed while the dialog is open never answers; one closed
  // before it opened drops the job, and the answer with it.
  while (answer.wait_for(100ms) != std::future_status::ready)
    if (closed()) return failure(newError("the window was closed"));
  try {
    return answer.get();
  } catch (const std::future_error&) {
    return failure(newError("the window was closed"));
  }
}

}  // namespace skid::shell
