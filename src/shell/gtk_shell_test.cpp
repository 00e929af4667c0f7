// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Opens the real WebKitGTK window (under a virtual X server) with a small
// page of its own and checks the bridge end to end.
#include "shell/gtk/gtk_shell.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "base/tempdir.h"
#include "shell/dialog_answers.h"

namespace skid::shell {
namespace {

using namespace std::chrono_literals;

// The page's script is a module with "crossorigin", as Vite writes it, so it
// loads only when the scheme is secure and CORS-enabled.
constexpr std::string_view kIndex = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Bridge test</title>
<script type="module" crossorigin src="/assets/test.js"></script>
<link rel="stylesheet" crossorigin href="/assets/test.css">
</head><body><p id="p">page</p></body></html>)";

// The page's half of the bridge. Each call takes the next id and parks its resolver in pending
// until the answer with that id comes back, so Echo is 1 and Nope is 2, which the checks below
// rely on. An answer to unparsable text has a null id and is looked up under 0, a key no real call
// uses. Report goes last, after the event has arrived and the foreign frame has had 1.5 seconds to
// try its call.
constexpr std::string_view kScript = R"(
const bridge = window.__skidBridge;
const pending = new Map();
const events = [];
let gotEvent;
const eventSeen = new Promise((r) => (gotEvent = r));
let next = 0;
bridge.listen((msg) => {
  if (msg.event) { events.push([msg.event, ...msg.data]); gotEvent(); return; }
  pending.get(msg.id === null ? 0 : msg.id)?.(msg);
});
const call = (method, ...args) => new Promise((resolve) => {
  const id = ++next;
  pending.set(id, resolve);
  window.webkit.messageHandlers.skid.postMessage(JSON.stringify({ id, method, args }));
});
const [echo, unknown, malformed] = await Promise.all([
  call("Echo", "héllo </script>\u2028", 2, { a: [true, null] }),
  call("Nope"),
  new Promise((resolve) => {
    pending.set(0, resolve);
    window.webkit.messageHandlers.skid.postMessage("{not json");
  }),
]);
await eventSeen;
const missing = await fetch("/assets/missing.js").then((r) => r.status, (e) => "failed");
// A frame with content that isn't ours must not reach the bridge.
const frame = document.createElement("iframe");
frame.src = "data:text/html,<script>window.webkit.messageHandlers.skid.postMessage(" +
  "JSON.stringify({id:77,method:'Foreign',args:[]}))</script>";
document.body.appendChild(frame);
await new Promise((r) => setTimeout(r, 1500));
await call("Report", {
  echo, unknown, malformed, events,
  enums: bridge.enums,
  title: document.title,
  color: getComputedStyle(document.getElementById("p")).color,
  missing,
  origin: location.origin + location.pathname,
});
)";

// A colour no default style would give, so finding it on the paragraph proves the style sheet was
// loaded and applied.
constexpr std::string_view kStyle = "p { color: rgb(1, 2, 3); }";

// One waiting thread per test: start() launches it, and the destructor sets done, wakes it and
// joins it, so a passing test doesn't sit out the full minute.
struct Watchdog {
  // Quits the window if the page never reports, so a broken page fails the
  // test instead of hanging it.
  std::shared_ptr<Window> window;
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  std::thread thread;
  bool fired = false;

  void start(std::shared_ptr<Window> w) {
    window = std::move(w);
    thread = std::thread([this] {
      std::unique_lock lock(mu);
      // With a predicate, wait_for returns the value of done, so a spurious wakeup doesn't count:
      // false means 60 seconds passed with the test still running.
      if (!cv.wait_for(lock, 60s, [this] { return done; })) {
        // Set before quit(), because quit is what lets run() return and the test then reads this
        // flag.
        fired = true;
        window->quit();
      }
    });
  }
  ~Watchdog() {
    {
      // Changing done under the mutex keeps the thread from checking it, missing the notification
      // and then sleeping on.
      std::lock_guard lock(mu);
      done = true;
    }
    cv.notify_all();
    // Not joinable when start() was never called, for instance when run() failed before startup;
    // join() would throw then.
    if (thread.joinable()) thread.join();
  }
};

// run() holds this thread until the page's Report call quits the window, so all checks on what the
// page saw come after it, on values gathered by the handlers.
TEST(GtkShell, PageCallsBoundOperationsAndGetsEvents) {
  Watchdog watchdog;
  std::promise<Json> reported;
  std::shared_ptr<Window> window;
  std::promise<std::shared_ptr<Window>> started;
  // Shared, so get() can be called more than once; it also makes a call that arrives early wait
  // until onStartup has handed over the window.
  auto startedFuture = started.get_future().share();

  Options opts;
  opts.title = "Bridge test";
  opts.width = 640;
  opts.height = 400;
  opts.minWidth = 600;
  opts.minHeight = 300;
  opts.background = {7, 10, 18, 255};
  opts.enums = {{"Platform", {{"Windows", "windows"}, {"MacOS", "macos"}}}};
  opts.assets = {
      {"index.html", "text/html; charset=utf-8", kIndex},
      {"assets/test.js", "text/javascript; charset=utf-8", kScript},
      {"assets/test.css", "text/css; charset=utf-8", kStyle},
  };
  // Atomic because the handler writes these from the threads that calls run on.
  std::atomic<bool> callOffUiThread = true, foreignCalled = false;
  // run() is called on this same thread below, which makes it the UI thread.
  const auto uiThread = std::this_thread::get_id();
  opts.call = [&](const std::string& method, const Json& args) -> Result<Json> {
    if (std::this_thread::get_id() == uiThread) callOffUiThread = false;
    // Returns the whole argument array, so the page gets its three arguments back as one list.
    if (method == "Echo") return args;
    if (method == "Foreign") foreignCalled = true;
    if (method == "Report") {
      // The report is stored before quit(), so it is ready by the time run() returns. A second
      // Report would throw here, as a promise takes one value.
      reported.set_value(args.at(0));
      startedFuture.get()->quit();
      return nullptr;
    }
    return failure(errorf("unknown method %q", method));
  };
  opts.onStartup = [&](std::shared_ptr<Window> w) {
    // Sent before the page has loaded: the window must hold it for the page.
    w->emit("progress", Json::array({0.25, "Checking files"}));
    // The watchdog gets a copy first; the next line moves w away.
    watchdog.start(w);
    started.set_value(std::move(w));
  };

  Error err = gtk::run(opts);
  ASSERT_FALSE(err) << err.text();
  ASSERT_FALSE(watchdog.fired) << "the page never reported";
  auto report = reported.get_future();
  // A zero wait only asks whether the report is there. Without it, get() would block forever if
  // the window closed before the page reported.
  ASSERT_EQ(report.wait_for(0s), std::future_status::ready);
  Json r = report.get();

  // The text holds a closing script tag and U+2028, which both tend to break when pasted into
  // script source. The middle piece is an ordinary literal, so there the escape becomes the
  // character itself.
  EXPECT_EQ(r["echo"], Json::parse(R"({"id":1,"result":["héllo </script>)"
                                   "\u2028"
                                   R"(",2,{"a":[true,null]}]})"));
  EXPECT_EQ(r["unknown"], (Json{{"id", 2}, {"error", "unknown method \"Nope\""}}));
  EXPECT_TRUE(r["malformed"]["id"].is_null());
  EXPECT_TRUE(r["malformed"]["error"].is_string());
  // Compares the whole list, so an event delivered twice fails as surely as a lost one.
  EXPECT_EQ(r["events"], Json::parse(R"([["progress",0.25,"Checking files"]])"));
  EXPECT_EQ(r["enums"], opts.enums);
  EXPECT_EQ(r["title"], "Bridge test");
  EXPECT_EQ(r["color"], "rgb(1, 2, 3)");
  // Either an HTTP error status or the word "failed" from a rejected fetch will do; only a 200 is
  // wrong.
  EXPECT_NE(r["missing"], 200);
  EXPECT_EQ(r["origin"], "skid-app://app/");
  EXPECT_TRUE(callOffUiThread) << "a bound call ran on the UI thread";
  EXPECT_FALSE(foreignCalled) << "a foreign frame reached the bridge";
}

// Finds the file chooser the window opened and answers it like a user.
void answerDialog(std::function<void(GtkFileChooserDialog*)> answer) {
  struct Job {
    std::function<void(GtkFileChooserDialog*)> answer;
  };
  // Polls every 50 ms until a dialog shows up, so it must be set up before the choose call, which
  // returns only once the dialog is answered. The source owns the Job and frees it through the
  // destroy callback when the source is removed.
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 50,
      [](gpointer p) -> gboolean {
        auto* job = static_cast<Job*>(p);
        GList* all = gtk_window_list_toplevels();
        GtkFileChooserDialog* found = nullptr;
        // Only visible choosers count, which passes over one that exists but isn't shown; if
        // several are visible, the last in the list is taken.
        for (GList* l = all; l; l = l->next)
          if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            found = GTK_FILE_CHOOSER_DIALOG(l->data);
        // Frees the list cells only; the windows still belong to GTK.
        g_list_free(all);
        if (!found) return G_SOURCE_CONTINUE;
        job->answer(found);
        return G_SOURCE_REMOVE;
      },
      new Job{std::move(answer)}, [](gpointer p) { delete static_cast<Job*>(p); });
}

TEST(GtkShell, DialogsAnswerWithThePathOrNothing) {
  auto dir = TempDir::make("", "skid-dialog-*");
  ASSERT_TRUE(dir) << dir.error().text();
  auto picked = dir->path() / "Skid Folder";
  std::filesystem::create_directory(picked);

  // Filled in while the window runs and checked after run() returns.
  struct Outcome {
    Result<std::string> folder, cancelled, file;
    std::string filterName, title;
    bool createFolders = false;
    std::vector<bool> matches;
  } out;
  Watchdog watchdog;

  Options opts;
  opts.title = "Dialog test";
  opts.onStartup = [&](std::shared_ptr<Window> w) {
    watchdog.start(w);
    // Folder chosen: the dialog allows new folders and answers the folder.
    answerDialog([&](GtkFileChooserDialog* d) {
      auto* chooser = GTK_FILE_CHOOSER(d);
      out.title = gtk_window_get_title(GTK_WINDOW(d));
      out.createFolders = gtk_file_chooser_get_create_folders(chooser);
      // The dialog loads the folder in the background; answer once it has.
      gtk_file_chooser_set_current_folder(chooser, picked.c_str());
      // The file name stays null until the folder has loaded, so this checks every 20 ms and
      // accepts only then. The dialog travels as user data because a C callback can't capture.
      g_timeout_add(20, [](gpointer d) -> gboolean {
        gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d));
        bool loaded = name != nullptr;
        g_free(name);
        if (!loaded) return G_SOURCE_CONTINUE;
        gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
        return G_SOURCE_REMOVE;
      }, d);
    });
    out.folder = w->chooseFolder("Choose your Skid folder");

    answerDialog([](GtkFileChooserDialog* d) { gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL); });
    out.cancelled = w->chooseFolder("Cancel me");

    // File dialog: one filter, matching without regard to letter case.
    answerDialog([&](GtkFileChooserDialog* d) {
      GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(d));
      // Anything but exactly one filter leaves the name and matches empty, and the checks at the
      // end fail.
      if (filters && !filters->next) {
        auto* f = GTK_FILE_FILTER(filters->data);
        out.filterName = gtk_file_filter_get_name(f);
        for (const char* name : {"Skid.iso", "SKID.ISO", "skid.iso.txt", "readme.txt"}) {
          GtkFileFilterInfo info{};
          // Tells GTK which fields of info are filled in; the filter is judged on the display name
          // alone.
          info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
          info.display_name = name;
          out.matches.push_back(gtk_file_filter_filter(f, &info));
        }
      }
      g_slist_free(filters);
      gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
    });
    out.file = w->chooseFile("Choose Skid.iso", "Disc image (*.iso)", "*.iso");
    w->quit();
  };

  Error err = gtk::run(opts);
  ASSERT_FALSE(err) << err.text();
  ASSERT_FALSE(watchdog.fired) << "a dialog was never answered";

  ASSERT_TRUE(out.folder) << out.folder.error().text();
  EXPECT_EQ(std::filesystem::path(*out.folder), picked);
  EXPECT_EQ(out.title, "Choose your Skid folder");
  EXPECT_TRUE(out.createFolders);
  ASSERT_TRUE(out.cancelled) << out.cancelled.error().text();
  // Cancelling is a success with an empty path, not an error.
  EXPECT_EQ(*out.cancelled, "");
  ASSERT_TRUE(out.file) << out.file.error().text();
  EXPECT_EQ(*out.file, "");
  EXPECT_EQ(out.filterName, "Disc image (*.iso)");
  EXPECT_EQ(out.matches, (std::vector<bool>{true, true, false, false}));
}

// With scripted answers the window opens no dialog: a real one would wait
// for a player, and the watchdog would fire.
TEST(GtkShell, DialogsTakeTheScriptedAnswers) {
  auto dir = TempDir::make("", "skid-answers-*");
  ASSERT_TRUE(dir) << dir.error().text();
  const auto file = dir->path() / "answers";
  // The temporary stream closes at the end of the statement, so the line is on disk before the
  // window asks for it.
  std::ofstream(file) << "/games/Skid\n";

  struct Outcome {
    Result<std::string> folder, cancelled, none;
  } out;
  Watchdog watchdog;
  Options opts;
  opts.title = "Dialog test";
  opts.dialogAnswers = DialogAnswers::from(file.string());
  opts.onStartup = [&](std::shared_ptr<Window> w) {
    watchdog.start(w);
    out.folder = w->chooseFolder("Choose your Skid folder");
    // The only answer was used by the folder dialog, so this one finds none left and must return
    // an error.
    out.none = w->chooseFile("Choose Skid.iso", "Disc image (*.iso)", "*.iso");
    // A test appends the next answer while the launcher runs.
    std::ofstream(file, std::ios::app) << "\n";
    // Takes the blank line just appended, which stands for a cancelled dialog: success with an
    // empty path.
    out.cancelled = w->chooseFile("Choose Skid.iso", "Disc image (*.iso)", "*.iso");
    w->quit();
  };

  Error err = gtk::run(opts);
  ASSERT_FALSE(err) << err.text();
  ASSERT_FALSE(watchdog.fired) << "a dialog waited for a player";
  ASSERT_TRUE(out.folder) << out.folder.error().text();
  EXPECT_EQ(*out.folder, "/games/Skid");
  EXPECT_FALSE(out.none);
  ASSERT_TRUE(out.cancelled) << out.cancelled.error().text();
  EXPECT_EQ(*out.cancelled, "");
}

}  // namespace
}  // namespace skid::shell
