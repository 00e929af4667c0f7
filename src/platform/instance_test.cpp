#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "base/tempdir.h"
#include "platform/platform.h"

namespace skid::platform {
namespace {

using namespace std::chrono_literals;

// Second starts received by a listener.
struct Inbox {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::pair<std::vector<std::string>, std::string>> got;
  SecondStart callback() {
    return [this](std::vector<std::string> args, std::string dir) {
      std::lock_guard lock(mu);
      got.emplace_back(std::move(args), std::move(dir));
      cv.notify_all();
    };
  }
};

class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    auto t = TempDir::make("", "skid-instance-*");
    ASSERT_TRUE(t);
    dir.emplace(std::move(*t));
    old = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", dir->path().c_str(), 1);
#endif
  }
  void TearDown() override {
#ifndef _WIN32
    if (old.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", old.c_str(), 1);
#endif
  }
  std::optional<TempDir> dir;
  std::string old;
  const std::string id = "net.quillon.SkidLauncher.test";
};

TEST_F(InstanceTest, SecondStartHandsItsArgumentsToTheFirst) {
  EXPECT_FALSE(handOver(id, {"skid://launch?event=1"}, "/")) << "nobody listens yet";
  Inbox inbox;
  auto listener = listenForSecondStarts(id, inbox.callback());
  ASSERT_TRUE(listener) << listener.error().text();
  EXPECT_FALSE(listenForSecondStarts(id, inbox.callback())) << "one listener per user";

  std::vector<std::string> args = {"skid://launch?event=42", "with space \"and quotes\"", "caf\xc3\xa9"};
  EXPECT_TRUE(handOver(id, args, "/some/dir"));
  EXPECT_TRUE(handOver(id, {}, ""));
  std::unique_lock lock(inbox.mu);
  ASSERT_TRUE(inbox.cv.wait_for(lock, 5s, [&] { return inbox.got.size() == 2; }));
  EXPECT_EQ(inbox.got[0].first, args);
  EXPECT_EQ(inbox.got[0].second, "/some/dir");
  EXPECT_TRUE(inbox.got[1].first.empty());
}

TEST_F(InstanceTest, ListenerEndsCleanlyAndALaterOneTakesOver) {
  Inbox inbox;
  {
    auto first = listenForSecondStarts(id, inbox.callback());
    ASSERT_TRUE(first);
  }
  EXPECT_FALSE(handOver(id, {"x"}, "/")) << "a closed listener is not reached";
  auto second = listenForSecondStarts(id, inbox.callback());
  ASSERT_TRUE(second) << second.error().text();
  EXPECT_TRUE(handOver(id, {"y"}, "/"));
}

}  // namespace
}  // namespace skid::platform
