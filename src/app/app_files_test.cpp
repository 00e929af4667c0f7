// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app.h"
#include "fake_window_test_support.h"
#include "local/cache.h"
#include "local/launch.h"
#include "local/local_test_support.h"
#include "local/steam_test_support.h"
#include "platform/process.h"
#include "reference_game.h"
#include "base/error_test_support.h"
#include "base/ignore.h"

namespace skid {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class AppFilesTest : public local::localtest::AppDataTest {
 protected:
  void SetUp() override {
    AppDataTest::SetUp();
    game = fs::path(root) / "Game";
    ASSERT_FALSE(testing::writeReferenceGame(game));
    window = std::make_shared<testing::FakeWindow>();
    window->chosenFile = "/discs/skid.iso";
    app.startup(window);
  }
  void useGame() { ASSERT_FALSE(app.SetGameDir(game.string())); }

  // Runs a process named Skid.exe until the returned cancel is called.
  CancelFunc runGame() {
    fs::path exe = fs::path(root) / "running" / "Skid.exe";
    fs::create_directories(exe.parent_path());
    auto [ctx, cancel] = WithCancel(Context());
#ifdef _WIN32
    // No sleep(1) here: the recorder waits for a file that never comes.
    fs::copy_file(SKID_TEST_RECORDER, exe, fs::copy_options::overwrite_existing);
    local::localtest::ScopedEnv env;
    env.set("SKID_RECORDER_HOLD", (fs::path(root) / "never").string());
    auto child = platform::PipedChild::start(exe, {}, ctx);
#else
    fs::copy_file("/bin/sleep", exe, fs::copy_options::overwrite_existing);
    auto child = platform::PipedChild::start(exe, {"30"}, ctx);
#endif
    EXPECT_TRUE(child);
    for (int i = 0; i < 100 && !local::GameRunning(); ++i) std::this_thread::sleep_for(20ms);
    children.push_back(std::move(*child));
    return cancel;
  }

  local::steamtest::RegistryGuard registry;  // no Steam, no uninstall entries
  App app{"https://x.test"};
  fs::path game;
  std::shared_ptr<testing::FakeWindow> window;
  std::vector<std::unique_ptr<platform::PipedChild>> children;
};

TEST_F(AppFilesTest, CheckFilesReportsWhatTheUpdateCanRepair) {
  useGame();
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::string json;
  } cases[] = {
      {"all good", [] {}, R"({"bad":[],"source":"","disc":"","steam":false,"online":false})"},
      {"update files only", [&] { fs::remove(game / "cache" / "gamedata.pak"); },
       R"({"bad":["game/cache/gamedata.pak"],"source":"","disc":"","steam":false,"online":true})"},
      {"a disc file too", [&] { fs::remove(game / "binkw32.dll"); },
       R"({"bad":["game/binkw32.dll","game/cache/gamedata.pak"],"source":"","disc":"","steam":false,"online":false})"},
  };
  for (const auto& c : cases) {
    c.damage();
    auto check = app.CheckFiles();
    ASSERT_TRUE(check && *check) << c.what;
    EXPECT_EQ(Json(**check).dump(), c.json) << c.what;
  }

  // The remembered source shows only while something is at its path.
  local::Cache cache;
  cache.InstallSrc = game.string();
  ASSERT_FALSE(local::SaveCache(cache));
  EXPECT_EQ((*app.CheckFiles())->Source, game.string());
  cache.InstallSrc = (fs::path(root) / "gone.iso").string();
  ASSERT_FALSE(local::SaveCache(cache));
  EXPECT_EQ((*app.CheckFiles())->Source, "");
}

TEST_F(AppFilesTest, CancelledCheckGivesNeitherRecordNorError) {
  useGame();
  int events = 0;
  window->onEmit = [&](const std::string& name, const Json& data) {
    EXPECT_EQ(name, "progress");
    EXPECT_EQ(data.at(1), "Checking game files");
    if (++events == 1) app.CancelWork();
  };
  auto check = app.CheckFiles();
  ASSERT_THAT(check, IsOk());
  EXPECT_FALSE(*check);
  Bindings t;
  app.bind(t);
  window->onEmit = [&](const std::string&, const Json&) { app.CancelWork(); };
  EXPECT_EQ(t.call("CheckFiles", Json::array()).value(), Json()) << "null for the page";
}

TEST_F(AppFilesTest, RunningGameGuards) {
  useGame();
  CancelFunc stop = runGame();
  ASSERT_TRUE(local::GameRunning());
  EXPECT_EQ(app.SaveSettings({{"Relay", "on"}}).text(), "quit Skid first; it would overwrite these settings");
  EXPECT_EQ(app.Settings()->count("Relay"), 0u) << "nothing written";
  EXPECT_EQ(app.RemovePatch().text(), "quit Skid first to update the Windows Patch");
  EXPECT_FALSE(app.SetGameDir(game.string())) << "no guard on the game folder";
  stop();
  ignore(children.back()->wait(), "an unreaped child still shows in the process list");
  EXPECT_FALSE(app.SaveSettings({{"Relay", "on"}}));
  EXPECT_EQ(app.Settings()->at("Relay"), "on");
}

TEST_F(AppFilesTest, PatchRemovalAndDialogs) {
  EXPECT_EQ(app.RemovePatch().text(), "the Launcher hasn't found your Skid folder");
  EXPECT_TRUE(app.PatchItems().empty());
  useGame();
  local::localtest::writeText(game / "dinput8.dll", "d");
  local::localtest::writeText(game / "skid-windows-patch.txt", "1.0\ndinput8.dll\n");
  EXPECT_EQ(app.PatchItems(), (std::vector<std::string>{"dinput8.dll", "skid-windows-patch.txt"}));
  EXPECT_FALSE(app.RemovePatch());
  EXPECT_FALSE(fs::exists(game / "dinput8.dll"));

  EXPECT_EQ(app.ChooseImage("Choose the disc image").value(), "/discs/skid.iso");
  EXPECT_EQ(app.ChooseFolder("Choose a folder").value(), "");
  EXPECT_EQ(window->calls(), (std::vector<std::string>{"file Choose the disc image | Disc image (*.iso) | *.iso",
                                                       "folder Choose a folder"}));
  App early("https://x.test");
  EXPECT_FALSE(early.ChooseFolder("x")) << "no window yet";
}

}  // namespace
}  // namespace skid
