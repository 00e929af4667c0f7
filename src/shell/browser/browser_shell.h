// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The browser backend: serves the page and the bridge on 127.0.0.1 for any
// browser (end-to-end tests in Chromium, machines without a desktop).
//   GET  /, /<page file>              the page, no token needed
//   POST /bridge/call                 one call; token in X-Bridge-Token
//   GET  /bridge/events?token=TOKEN   server-sent events
// A bridge request without the right token, or any request whose Host is
// not exactly 127.0.0.1:PORT, gets 403.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "shell/shell.h"

namespace skid::shell::browser {

// What a system adds when the browser shell stands in for its window.
struct Extras {
  // The system's own folder and file dialogs, which need no window; without
  // them only a development build's scripted answers are there.
  std::function<Result<std::string>(const std::string& title)> chooseFolder;
  std::function<Result<std::string>(const std::string& title, const std::string& filterName,
                                    const std::string& pattern)>
      chooseFile;
  // Ends serving once no page has had its event stream open for this long
  // (the tab was closed); zero serves until the Window's quit.
  std::chrono::milliseconds endWhenUnwatched{0};
  // While set, that end waits: the player still has the page's address to
  // open by hand.
  std::shared_ptr<std::atomic<bool>> holdOpen;
};

// Where the page is served: "http://127.0.0.1:PORT/#token=TOKEN".
using OnServing = std::function<void(const std::string& address)>;

// Hands the address to onServing once it listens, then serves until the
// Window's quit is called (or, with extras, no page is left).
Error run(const Options& options, const OnServing& onServing, const Extras& extras = {});

}  // namespace skid::shell::browser
