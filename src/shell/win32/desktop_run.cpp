// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The Windows start: the WebView2 window, and the browser offered in its
// place when the runtime is missing, keeps failing, hangs, or crashed the
// last start before the page called (the crash note in the data folder).
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "base/detached.h"
#include "base/startup_log.h"
#include "platform/env.h"
#include "shell/run_support.h"
#include "shell/system_browser.h"
#include "shell/win32/desktop.h"
#include "shell/win32/file_dialog.h"
#include "shell/win32/missing_runtime.h"
#include "shell/win32/runtime.h"
#include "shell/win32/view_settings.h"
#include "shell/win32/webview_shell.h"
#include "shell/win32/window_note.h"
#include "shell/win32/window_start.h"

namespace skid::shell {
namespace {

// How long the browser standing in for the window serves with no page
// there (the player closed the tab): then the launcher ends, so that it
// holds no lock that later starts and the installer would wait on. A
// development build's tests may shorten it.
constexpr std::chrono::seconds kUnwatchedEnd{30};

std::chrono::milliseconds unwatchedEnd() {
  if (win32::kDevelopmentBuild) {
    std::string seconds = platform::getEnv("SKID_BROWSER_UNWATCHED_SECONDS");
    char* end = nullptr;
    long n = seconds.empty() ? 0 : std::strtol(seconds.c_str(), &end, 10);
    if (n > 0 && end && *end == '\0') return std::chrono::seconds(n);
  }
  return kUnwatchedEnd;
}

// The browser shell as the whole launcher: the system's dialogs, and an end
// of its own once the page is gone.
browser::Extras standIn() {
  browser::Extras e;
  e.chooseFolder = [](const std::string& title) {
    return win32::showFileDialogAlone(win32::DialogRequest{title, true, {}});
  };
  e.chooseFile = [](const std::string& title, const std::string& filterName, const std::string& pattern) {
    return win32::showFileDialogAlone(win32::DialogRequest{title, false, win32::fileFilter(filterName, pattern)});
  };
  e.endWhenUnwatched = unwatchedEnd();
  e.holdOpen = std::make_shared<std::atomic<bool>>(false);
  return e;
}

// Opens the served page in the system browser; when that fails the player
// gets its address to open by hand, and the launcher serves on while they
// have it (not just until the unwatched end).
void openOrTell(const Options& options, const std::string& address, const std::shared_ptr<std::atomic<bool>>& held) {
  Error err = openInSystemBrowser(address);
  if (!err) return;
  startup_log::write("the system browser couldn't be opened: " + err.text() + "; telling the player the address");
  // Scripted answers mean a test drives this start: no box to wait on.
  if (options.dialogAnswers) return;
  *held = true;
  runDetached([title = options.title, address, held] {
    win32::tellAddress(title, address);
    *held = false;
  });
}

// The browser in place of the window, when the player wants it. A page that
// works there clears the crash note, so the next start tries the window.
Error offerBrowser(const Options& options, win32::NoWindow kind, const Error& why, const win32::WindowNote& note,
                   BeforeHandOver& beforeHandOver) {
  std::string text = win32::noWindowText(kind, why, startup_log::path());
  auto choice = win32::chooseOnMissingRuntime(options.dialogAnswers,
                                              [&] { return win32::askOpenInBrowser(options.title, text); });
  if (choice == win32::MissingRuntimeChoice::Quit) {
    startup_log::write("the player chose not to use the browser");
    return {};
  }
  startup_log::write("the player chose the browser");
  Options served = withFirstCall(options, [note] {
    startup_log::write("the page made its first call in the browser");
    note.clear();
  });
  browser::Extras extras = standIn();
  Error err = serve(
      served,
      [&](const std::string& address) {
        openOrTell(options, address, extras.holdOpen);
        beforeHandOver.set([&options, address, held = extras.holdOpen] {
          startup_log::write("a second start: opening the page again");
          openOrTell(options, address, held);
        });
      },
      extras);
  beforeHandOver.set(nullptr);
  return err;
}

Error runWindow(const Options& options, const win32::WindowNote& note, BeforeHandOver& beforeHandOver) {
  if (note.stale()) {
    startup_log::write("the last start of the window never reached the page: offering the browser");
    return offerBrowser(options, win32::NoWindow::Crashed, {}, note, beforeHandOver);
  }
  auto runtime = win32::findRuntime();
  if (!runtime) {
    startup_log::write("no WebView2 Runtime: " + runtime.error().text());
    return offerBrowser(options, win32::NoWindow::Missing, runtime.error(), note, beforeHandOver);
  }
  startup_log::write("starting the WebView2 Runtime in " + runtime->folder +
                     (runtime->version.empty() ? "" : " (" + runtime->version + ")"));
  // Until the page calls, a crash inside the runtime would take the
  // launcher with it: the note tells the next start.
  note.write();
  auto reached = std::make_shared<std::atomic<bool>>(false);
  Options watched = withFirstCall(options, [note, reached] {
    reached->store(true);
    note.clear();
    startup_log::write("the page made its first call");
  });
  Error err = win32::run(watched, *runtime);
  const auto gaveUp = win32::gaveUp(err);
  if (gaveUp == win32::WindowGaveUp::KeepsFailing) {
    startup_log::write("the WebView2 Runtime keeps failing: " + err.text());
    return offerBrowser(options, win32::NoWindow::Failing, err, note, beforeHandOver);
  }
  if (*reached) {
    if (!err) startup_log::write("the window closed");
    return err;
  }
  // The start never worked: the note stays for a start that stopped
  // answering, and for a window the player closed while it was empty, so
  // the next start doesn't show that window again until one has worked.
  if (!err) {
    startup_log::write("the window closed before the page's first call");
    return {};
  }
  if (gaveUp == win32::WindowGaveUp::StartHung)
    return offerBrowser(options, win32::NoWindow::Hung, err, note, beforeHandOver);
  note.clear();  // a failure that came back is no crash
  startup_log::write("the WebView2 Runtime failed before the page's first call: " + err.text());
  return offerBrowser(options, win32::NoWindow::Failed, err, note, beforeHandOver);
}

}  // namespace

Error runDesktop(const Options& options, const std::string& dataDir, BeforeHandOver& beforeHandOver) {
  return runWindow(options, win32::WindowNote(dataDir), beforeHandOver);
}

void markStart() { win32::markProgramsStartedFromHere(); }

void tellFailure(const Options& options, const Error& why) {
  std::string text = win32::failureText(why, startup_log::path());
  // Scripted answers mean a test drives this start: no box to wait on.
  if (!options.dialogAnswers) return win32::showFailure(options.title, text);
  std::cerr << text << std::endl;
}

}  // namespace skid::shell
