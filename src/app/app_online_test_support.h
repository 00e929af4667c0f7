// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The App's online tests' world: the fake Skid Online over loopback HTTP,
// the real keyring (the session entry kept as it was found), a temporary
// data folder with a real cache file, and a window that writes down calls.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app.h"
#include "base/error_test_support.h"
#include "base/files_test_support.h"
#include "fake_online.h"
#include "fake_window_test_support.h"
#include "local/cache.h"
#include "local/local_test_support.h"
#include "local/session.h"
#include "local/session_test_support.h"

#include <httplib.h>

namespace skid::apptest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fake::Fault;
using fake::FakeOnline;
using local::localtest::ScopedEnv;

inline Fault status(int code, std::string body = "{}") { return Fault{code, std::move(body), "application/json", 0ms}; }
inline Fault slow(std::chrono::milliseconds delay) { return Fault{0, "", "application/json", delay}; }

class OnlineAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKID_NEED_CREDENTIAL_STORE();
    keep.emplace();
    env.set("APPDATA", tmp.path().string());
    service = FakeOnline::start();
    ASSERT_TRUE(service);
    app = std::make_unique<App>(service->url() + "/");
    window = std::make_shared<testing::FakeWindow>();
    app->startup(window);
  }

  // Signs in as far as the launcher can tell: a token the service takes.
  void signedIn(const std::string& token = "tok-\xc3\xa9t\xc3\xa9") {
    service->acceptToken(token);
    ASSERT_FALSE(local::SaveSession(token));
  }

  Json state() {
    auto s = app->State();
    EXPECT_THAT(s, IsOk());
    return s ? Json(*s) : Json();
  }

  // A game folder in use whose Skid.exe is the recorder, which writes what
  // it was started with to record.json.
  fs::path installRecorderGame() {
#ifndef SKID_TEST_RECORDER
    return {};
#else
    const fs::path game = tmp.path() / "Skid";
    fs::create_directories(game);
    fs::copy_file(SKID_TEST_RECORDER, game / "Skid.exe");
    useGameDir(game);
    env.set("SKID_RECORDER_OUT", (tmp.path() / "record.json").string());
    return game;
#endif
  }

  void useGameDir(const fs::path& game) {
    fs::create_directories(tmp.path() / "Skid LAN CE");
    std::ofstream(tmp.path() / "Skid LAN CE" / "settings.ini") << "GameDir=" << game.string() << "\n";
  }

  // The arguments the recorder was started with; nothing when it didn't run.
  std::optional<std::vector<std::string>> startedWith() {
    const fs::path record = tmp.path() / "record.json";
    for (auto until = Clock::now() + 10s; !fs::exists(record) && Clock::now() < until;) std::this_thread::sleep_for(20ms);
    if (!fs::exists(record)) return std::nullopt;
    std::vector<std::string> args;
    {
      // Closed before the removal: Windows won't remove an open file.
      std::ifstream in(record);
      args = nlohmann::json::parse(in).at("args").get<std::vector<std::string>>();
    }
    fs::remove(record);
    return args;
  }

  std::optional<local::Cache> cacheFile() {
    if (!fs::exists(tmp.path() / "Skid LAN CE" / "launcher.json")) return std::nullopt;
    return local::LoadCache();
  }

  std::optional<local::sessiontest::KeepSession> keep;
  TempDir tmp = testfiles::freshTempDir("skid-app-online-*");
  ScopedEnv env;
  std::unique_ptr<FakeOnline> service;
  std::unique_ptr<App> app;
  std::shared_ptr<testing::FakeWindow> window;
};

// A browser that signs in at once: loads the authorisation page and follows
// it to the launcher's callback.
inline void visit(const std::string& url) {
  auto at = url.find('/', std::string("http://").size());
  httplib::Client browser(url.substr(0, at));
  browser.set_follow_location(true);
  (void)browser.Get(url.substr(at));
}

// The same on a thread of its own, as a real browser would.
inline void comeBack(App&, const std::string& url) {
  std::thread([url] { visit(url); }).detach();
}

}  // namespace skid::apptest
