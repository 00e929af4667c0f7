// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The pieces of a start that run.cpp and a backend's desktop start share.
//
//   withFirstCall(options, fn)     the options with fn run once, on the
//                                  page's first bridge call
//   BeforeHandOver                 what a second start does before it hands
//                                  over its arguments (set, run)
//   serve(options, onServing, extras)  the browser shell, its address logged
//                                  and printed, then handed to onServing
//   runDesktop(options, dataDir, beforeHandOver)  the system's own window,
//                                  with what goes around it there (one per
//                                  backend folder)
//   markStart()                    what the system needs before any window
//   tellFailure(options, why)      the failure as the system shows it
#include <functional>
#include <mutex>
#include <string>

#include "base/error.h"
#include "shell/browser/browser_shell.h"
#include "shell/shell.h"

namespace skid::shell {

Options withFirstCall(const Options& options, std::function<void()> onFirstCall);

// Set while the browser stands in for the window, to open the page once
// more (its tab may be long closed); run from the listener's thread.
class BeforeHandOver {
 public:
  void set(std::function<void()> fn);
  void run();

 private:
  std::mutex mu_;
  std::function<void()> fn_;
};

// Serves the page on 127.0.0.1; its address goes to standard output (the
// tests read it there) and then to onServing, when set.
Error serve(const Options& options, const browser::OnServing& onServing, const browser::Extras& extras = {});

Error runDesktop(const Options& options, const std::string& dataDir, BeforeHandOver& beforeHandOver);
void markStart();
void tellFailure(const Options& options, const Error& why);

}  // namespace skid::shell
