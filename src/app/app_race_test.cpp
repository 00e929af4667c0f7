// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page calls the App's operations from threads of their own, so they
// overlap: state reads with launch links from second starts, Play, a
// sign-in and its cancel, long operations and their cancel. These tests
// call them through the bound-operation table from many threads at once and
// check what must hold whatever the order: each link Event goes to one state
// read and the last one is never lost, a cancel reaches the operation that
// is running, and every result is whole. Built with -fsanitize=thread they
// also show the data races. They wait on conditions, never on a fixed time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "app.h"
#include "app_online_test_support.h"
#include "local/cache.h"
#include "local/session.h"
#include "platform/instance.h"
#include "reference_game.h"
#include "base/error_test_support.h"
#include "base/ignore.h"

namespace skid {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough for a loaded machine under a sanitizer; a run that needs it
// has already failed.
constexpr auto patience = 20s;

// A one-way signal between threads.
class Flag {
 public:
  void set() {
    {
      std::lock_guard lock(mu_);
      set_ = true;
    }
    cv_.notify_all();
  }
  bool waitFor(Clock::duration limit = patience) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, limit, [&] { return set_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool set_ = false;
};

// What went wrong on the worker threads, reported on the test's own.
class Problems {
 public:
  void add(std::string what) {
    std::lock_guard lock(mu_);
    list_.push_back(std::move(what));
  }
  std::vector<std::string> list() {
    std::lock_guard lock(mu_);
    return list_;
  }

 private:
  std::mutex mu_;
  std::vector<std::string> list_;
};

class AppRaceTest : public apptest::OnlineAppTest {
 protected:
  void SetUp() override {
    OnlineAppTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    app->bind(table);
  }

  // The page's call of a bound operation.
  Result<Json> call(const std::string& name, Json args = Json::array()) { return table.call(name, args); }

  // A game folder whose Skid.exe is no program: Play gets its code and
  // writes the cache, then fails to start the game.
  void unstartableGame() {
    const fs::path dir = tmp.path() / "Unstartable";
    fs::create_directories(dir);
    std::ofstream(dir / "Skid.exe") << "not a program";
    useGameDir(dir);
  }

  // The reference game as the game folder in use, for file checks.
  void referenceGame() {
    const fs::path dir = tmp.path() / "Game";
    ASSERT_FALSE(testing::writeReferenceGame(dir));
    useGameDir(dir);
  }

  Bindings table;
};

// State reads from several threads while launch links arrive through the
// real single-instance channel and Play runs: every read is whole, each link
// Event is handed to one read at most, and the last link is never lost.
TEST_F(AppRaceTest, StateLinksAndPlayOverlap) {
  constexpr int links = 30, readers = 3, readsEach = 10, plays = 10;
  Json events = Json::array();
  for (int i = 1; i <= links; ++i) events.push_back({{"id", i}, {"name", "Event " + std::to_string(i)}});
  service->setOptions({{"game_accounts", {{{"id", 11}, {"username", "Ann"}}, {{"id", 12}, {"username", "AnnAlt"}}}},
                       {"events", events}});
  signedIn();
  unstartableGame();
  ASSERT_FALSE(local::SaveCache({"P11", 11, "D:\\", ""}));

  shell::Options options;
  platformSetup(*app, options, {});
  ASSERT_TRUE(options.singleInstance);
  const std::string id = "net.quillon.SkidLauncher.race-" + std::to_string(::getpid());
  auto listener = platform::listenForSecondStarts(id, options.singleInstance->onSecondStart);
  ASSERT_THAT(listener, IsOk());

  Problems problems;
  std::mutex takenMu;
  std::vector<std::int64_t> taken;
  auto read = [&] {
    auto s = call("State");
    if (!s) return problems.add("State: " + s.error().text());
    Json j = *s;
    if (j["signedIn"] != true || j["offline"] != false || j["user"]["username"] != "ann" ||
        j["gameAccounts"].size() != 2 || j["events"].size() != links || j["notice"] != "" ||
        (j["accountId"] != 11 && j["accountId"] != 12))
      return problems.add("a state that doesn't hold together: " + j.dump());
    if (std::int64_t event = j["eventId"]; event != 0) {
      std::lock_guard lock(takenMu);
      taken.push_back(event);
    }
  };

  std::atomic<int> running{0};
  std::vector<std::thread> threads;
  for (int r = 0; r < readers; ++r)
    threads.emplace_back([&] {
      ++running;
      for (int i = 0; i < readsEach; ++i) read();
      --running;
    });
  threads.emplace_back([&] {
    ++running;
    for (int i = 1; i <= links; ++i)
      if (!platform::handOver(id, {"--flag", "skid://launch?event=" + std::to_string(i)}, "/tmp"))
        problems.add("link " + std::to_string(i) + " wasn't handed over");
    --running;
  });
  threads.emplace_back([&] {
    ++running;
    for (int k = 0; k < plays; ++k) {
      const std::int64_t account = 11 + k % 2;
      auto r = call("Play", Json::array({account, 0, "P" + std::to_string(account)}));
      if (r || !r.error().text().starts_with("couldn't start Skid: "))
        problems.add("Play: " + (r ? std::string("no error") : r.error().text()));
    }
    --running;
  });
  // The page's cancel buttons, pressed while nothing of theirs runs.
  threads.emplace_back([&] {
    while (running > 0) {
      ignore(call("CancelSignIn"), "racing the call under test");
      ignore(call("CancelWork"), "racing the call under test");
      std::this_thread::yield();
    }
  });
  for (auto& t : threads) t.join();
  listener->reset();

  for (const auto& p : problems.list()) ADD_FAILURE() << p;
  read();  // takes the link left pending, if any
  EXPECT_EQ(app->pendingLinkEvent(), 0);
  std::set<std::int64_t> distinct(taken.begin(), taken.end());
  EXPECT_EQ(distinct.size(), taken.size()) << "a link Event went to two state reads";
  EXPECT_TRUE(distinct.contains(links)) << "the last link was lost";
  EXPECT_LE(*distinct.rbegin(), links);

  const auto calls = window->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "launch-link []"), links);

  // Each Play writes its nickname and Game Account together; the install
  // source nobody changed stays.
  const local::Cache cache = local::LoadCache();
  EXPECT_EQ(cache.LastNickname, "P" + std::to_string(cache.GameAccountID));
  EXPECT_EQ(cache.InstallSrc, "D:\\");
}

// A sign-in waits for the browser; CancelSignIn pressed meanwhile, from
// another thread and while state reads and other cancels run, always ends it
// at once without an error and with nothing stored.
TEST_F(AppRaceTest, CancelledSignInEndsCancelled) {
  constexpr int rounds = 8;
  app->onlineLimits.signIn = 2 * patience;  // a lost cancel would show as the time-out's error
  Problems problems;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Flag opened;
    window->onOpen = [&](const std::string&) { opened.set(); };
    std::atomic<bool> signingIn{true};
    auto signIn = std::async(std::launch::async, [&] {
      auto r = call("SignIn");
      signingIn = false;
      return r;
    });
    std::thread reader([&] {
      while (signingIn) {
        auto s = call("State");
        if (!s || (*s)["signedIn"] != false) problems.add("State during a sign-in: " + (s ? s->dump() : s.error().text()));
      }
    });
    ASSERT_TRUE(opened.waitFor()) << "the sign-in never opened the browser";
    // The cancel comes from threads of its own, as the page's calls do; a
    // long operation's cancel pressed at the same time must not matter.
    std::thread other([&] { ignore(call("CancelWork"), "racing the call under test"); });
    std::thread cancel([&] { ignore(call("CancelSignIn"), "racing the call under test"); });
    cancel.join();
    other.join();
    ASSERT_EQ(signIn.wait_for(patience), std::future_status::ready) << "the cancel was lost";
    auto r = signIn.get();
    reader.join();
    EXPECT_THAT(r, IsOk());
    EXPECT_EQ(local::LoadSession(), "") << "a cancelled sign-in stores nothing";
    EXPECT_EQ(window->calls().back(), "show") << "the launcher comes back in front of the browser";
  }
  for (const auto& p : problems.list()) ADD_FAILURE() << p;
}

// The cancel buttons pressed over and over from another thread while a
// sign-in and a long operation start: each ends cancelled, whether or not
// the first presses came before it could be reached.
TEST_F(AppRaceTest, CancelsPressedWhileOperationsStart) {
  constexpr int rounds = 6;
  app->onlineLimits.signIn = 2 * patience;  // a cancel that never lands shows as the time-out's error
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::atomic<bool> done{false};
    std::thread presser([&] {
      while (!done) {
        ignore(call("CancelSignIn"), "racing the call under test");
        ignore(call("CancelWork"), "racing the call under test");
        std::this_thread::yield();
      }
    });
    auto r = call("SignIn");
    auto [ctx, cancel] = app->work(2 * patience);
    const bool ended = ctx.waitFor(patience);
    cancel();
    done = true;
    presser.join();
    EXPECT_THAT(r, IsOk());
    EXPECT_EQ(local::LoadSession(), "");
    EXPECT_TRUE(ended) << "the long operation wasn't cancelled";
    EXPECT_TRUE(isCanceled(ctx.err())) << ctx.err().text();
  }
}

// The browser's answer and the cancel cross: the sign-in either finishes
// and stores the token, or ends cancelled with nothing stored; never an
// error, never a token stored after a cancelled result.
TEST_F(AppRaceTest, CancelCrossingTheBrowsersAnswer) {
  constexpr int rounds = 8;
  app->onlineLimits.signIn = 2 * patience;
  int stored = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    local::DeleteSession();
    const std::string token = "race-" + std::to_string(round);
    service->setIssuedToken(token);
    std::thread browser, cancel;
    window->onOpen = [&](const std::string& url) {
      browser = std::thread([url] { apptest::visit(url); });
      cancel = std::thread([this] { ignore(call("CancelSignIn"), "racing the call under test"); });
    };
    auto r = call("SignIn");
    ASSERT_TRUE(browser.joinable() && cancel.joinable()) << "the sign-in never opened the browser";
    cancel.join();
    browser.join();
    EXPECT_THAT(r, IsOk());
    const std::string now = local::LoadSession();
    EXPECT_TRUE(now.empty() || now == token) << now;
    stored += !now.empty();
  }
  RecordProperty("stored", stored);
  window->onOpen = nullptr;
}

// Set on a check's own thread once it has been held at its first progress.
thread_local bool heldOnce = false;

// A file check runs until a cancel pressed while it runs ends it, with
// state reads and launch links going on; with two checks overlapping, the
// cancel ends only the one started last.
TEST_F(AppRaceTest, CancelReachesTheRunningCheck) {
  referenceGame();
  signedIn();

  // Holds each check at its first progress until the test lets it go.
  std::mutex mu;
  std::condition_variable cv;
  int held = 0;         // checks waiting at their first progress
  int releases = 0;     // checks let go so far
  window->onEmit = [&](const std::string& name, const Json&) {
    if (name != "progress" || heldOnce) return;
    heldOnce = true;
    std::unique_lock lock(mu);
    const int ticket = ++held;
    cv.notify_all();
    cv.wait_for(lock, patience, [&] { return releases >= ticket; });
  };
  auto waitHeld = [&](int n) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, patience, [&] { return held >= n; });
  };
  auto release = [&](int n) {
    {
      std::lock_guard lock(mu);
      releases = n;
    }
    cv.notify_all();
  };
  auto check = [&] {
    return std::async(std::launch::async, [&] {
      heldOnce = false;
      return call("CheckFiles");
    });
  };

  std::atomic<bool> stop{false};
  Problems problems;
  std::thread busy([&] {
    for (int i = 1; !stop; ++i) {
      app->openLaunchLink("skid://launch?event=" + std::to_string(i));
      if (auto s = call("State"); !s) problems.add("State: " + s.error().text());
    }
  });

  // One check, cancelled from several threads at once.
  auto first = check();
  ASSERT_TRUE(waitHeld(1));
  std::vector<std::thread> cancels;
  for (int i = 0; i < 3; ++i) cancels.emplace_back([&] { ignore(call("CancelWork"), "racing the call under test"); });
  for (auto& t : cancels) t.join();
  release(1);
  ASSERT_EQ(first.wait_for(patience), std::future_status::ready);
  auto r = first.get();
  ASSERT_THAT(r, IsOk());
  EXPECT_EQ(*r, Json()) << "a cancelled check has no result";

  // Two checks: the cancel reaches the later one only.
  auto older = check();
  ASSERT_TRUE(waitHeld(2));
  auto later = check();
  ASSERT_TRUE(waitHeld(3));
  ignore(call("CancelWork"), "racing the call under test");
  release(3);
  auto a = older.get();
  auto b = later.get();
  ASSERT_THAT(a, IsOk());
  ASSERT_THAT(b, IsOk());
  EXPECT_TRUE(a->is_object()) << "the older check runs to its end: " << a->dump();
  EXPECT_EQ(a->value("bad", Json()).size(), 0u);
  EXPECT_EQ(*b, Json()) << "the later check was cancelled";

  stop = true;
  busy.join();
  for (const auto& p : problems.list()) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace skid
