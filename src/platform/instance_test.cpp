#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "base/files_test_support.h"
#include "base/json.h"
#include "platform/platform.h"
#include "platform/platform_test_support.h"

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

// The child's output up to the end of its next line (or of its output).
std::string readLine(PipedChild& child) {
  std::string line;
  char c;
  for (;;) {
    auto n = child.read(&c, 1);
    if (!n || *n == 0) return line;
    if (c == '\n') return line;
    line += c;
  }
}

class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    old = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
#endif
  }
  void TearDown() override {
#ifndef _WIN32
    if (old.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", old.c_str(), 1);
#endif
  }
  TempDir dir = testfiles::freshTempDir("skid-instance-*");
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

// The other end in a process of its own: the arguments cross a real command
// line and a real process boundary on their way.
TEST_F(InstanceTest, HandOverFromAnotherProcess) {
  auto handOverFromChild = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"handover", id});
    auto child = PipedChild::start(testing::childProgram(), args, Context());
    EXPECT_TRUE(child) << child.error().text();
    if (!child) return std::string();
    std::string answer = readLine(**child);
    (*child)->wait();
    return answer;
  };
  EXPECT_EQ(handOverFromChild({"skid://launch?event=1"}), "unreached") << "nobody listens yet";

  Inbox inbox;
  auto listener = listenForSecondStarts(id, inbox.callback());
  ASSERT_TRUE(listener) << listener.error().text();
  const std::vector<std::string> args = {
      "skid://launch?event=42", "with space", "say \"hi\"", "trailing\\", "caf\xc3\xa9", "", "%PATH%",
  };
  EXPECT_EQ(handOverFromChild(args), "delivered");
  std::unique_lock lock(inbox.mu);
  ASSERT_TRUE(inbox.cv.wait_for(lock, 5s, [&] { return inbox.got.size() == 1; }));
  EXPECT_EQ(inbox.got[0].first, args);
  auto childDir = fileIdentity(inbox.got[0].second);
  ASSERT_TRUE(childDir) << "the child's working folder: " << inbox.got[0].second;
  EXPECT_EQ(*childDir, *fileIdentity(std::filesystem::current_path()));
}

TEST_F(InstanceTest, ListenerInAnotherProcess) {
  auto listenInChild = [&] {
    auto child = PipedChild::start(testing::childProgram(), {"listen", id}, Context());
    EXPECT_TRUE(child) << child.error().text();
    return child ? std::move(*child) : nullptr;
  };
  {
    Inbox inbox;
    auto listener = listenForSecondStarts(id, inbox.callback());
    ASSERT_TRUE(listener) << listener.error().text();
    auto squatter = listenInChild();
    ASSERT_TRUE(squatter);
    EXPECT_EQ(readLine(*squatter), "refused") << "a second listener, even in another process";
    squatter->wait();
  }

  auto first = listenInChild();
  ASSERT_TRUE(first);
  ASSERT_EQ(readLine(*first), "listening");
  EXPECT_TRUE(handOver(id, {"skid://launch?event=7"}, "somewhere"));
  auto got = parseJSON(readLine(*first));
  ASSERT_TRUE(got) << "the child's report of the second start";
  EXPECT_EQ(*got, (Json{{"args", {"skid://launch?event=7"}}, {"workDir", "somewhere"}}));
  auto status = first->wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
  EXPECT_FALSE(handOver(id, {"x"}, "/")) << "the listener ended with its process";
}

}  // namespace
}  // namespace skid::platform
