// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "base/files_test_support.h"
#include "base/error_test_support.h"
#include "base/ignore.h"
#include "base/json.h"
#include "platform/instance_internal.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/instance.h"
#include "platform/platform_test_support.h"

#ifdef _WIN32
#include <windows.h>
// sddl.h needs windows.h first.
#include <sddl.h>
#endif

namespace skid::platform {
namespace {

using namespace std::chrono_literals;

// Second starts received by a listener.
struct Inbox {
  // Guards got, which a listener's thread fills while the test's own thread reads it.
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::pair<std::vector<std::string>, std::string>> got;
  SecondStart callback() {
    // Captures the inbox by address, so an Inbox has to outlive its listener. The tests declare it
    // first, which destroys it last.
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
    // Reads one byte at a time so that nothing past the newline is consumed: the next call starts
    // exactly at the following line.
    auto n = child.read(&c, 1);
    // A read error and the end of the output look the same to the caller: whatever came before
    // them, possibly an empty string.
    if (!n || *n == 0) return line;
    if (c == '\n') return line;
    line += c;
  }
}

class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    // Unset and empty are both remembered as "", which TearDown turns back into unset.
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
  // Created with the fixture, before SetUp() uses its path, and destroyed only after TearDown()
  // has put the variable back.
  TempDir dir = testfiles::freshTempDir("skid-instance-*");
  std::string old;
  const std::string id = "net.quillon.SkidLauncher.test";
};

TEST_F(InstanceTest, SecondStartHandsItsArgumentsToTheFirst) {
  EXPECT_FALSE(handOver(id, {"skid://launch?event=1"}, "/")) << "nobody listens yet";
  Inbox inbox;
  auto listener = listenForSecondStarts(id, inbox.callback());
  ASSERT_THAT(listener, IsOk());
  // The refusal must come while the first listener is still held; it also must not disturb that
  // one, as the hand-overs below still go through.
  EXPECT_FALSE(listenForSecondStarts(id, inbox.callback())) << "one listener per user";

  // A space, quotes and a two-byte UTF-8 character show that arguments arrive byte for byte and
  // are not split or re-encoded.
  std::vector<std::string> args = {"skid://launch?event=42", "with space \"and quotes\"", "caf\xc3\xa9"};
  EXPECT_TRUE(handOver(id, args, "/some/dir"));
  EXPECT_TRUE(handOver(id, {}, ""));
  // Locked only after both hand-overs: the callback needs the same mutex to store what it got.
  // wait_for releases it while waiting, and its predicate also covers deliveries that came before
  // the wait.
  std::unique_lock lock(inbox.mu);
  ASSERT_TRUE(inbox.cv.wait_for(lock, 5s, [&] { return inbox.got.size() == 2; }));
  EXPECT_EQ(inbox.got[0].first, args);
  EXPECT_EQ(inbox.got[0].second, "/some/dir");
  EXPECT_TRUE(inbox.got[1].first.empty());
}

TEST_F(InstanceTest, ListenerEndsCleanlyAndALaterOneTakesOver) {
  Inbox inbox;
  {
    // The inner scope destroys the listener at its closing brace, so the next hand-over finds the
    // id free.
    auto first = listenForSecondStarts(id, inbox.callback());
    ASSERT_TRUE(first);
  }
  EXPECT_FALSE(handOver(id, {"x"}, "/")) << "a closed listener is not reached";
  auto second = listenForSecondStarts(id, inbox.callback());
  ASSERT_THAT(second, IsOk());
  EXPECT_TRUE(handOver(id, {"y"}, "/"));
}

// Null when the child couldn't be started, so callers assert on the pointer before reading from
// it.
auto listenInChild(const std::string& id) {
  auto child = PipedChild::start(testing::childProgram(), {"listen", id}, Context());
  EXPECT_THAT(child, IsOk());
  return child ? std::move(*child) : nullptr;
}

// A hand-over from a child (the test child program), as "delivered" or
// "unreached".
std::string handOverFromChild(const std::string& id, std::vector<std::string> args) {
  // The child's command line becomes "handover", the id, then the arguments under test, in that
  // order.
  args.insert(args.begin(), {"handover", id});
  auto child = PipedChild::start(testing::childProgram(), args, Context());
  EXPECT_THAT(child, IsOk());
  // An empty answer equals neither "delivered" nor "unreached", so the caller's comparison fails
  // as well.
  if (!child) return std::string();
  std::string answer = readLine(**child);
  ignore((*child)->wait(), "only reaped: its answer is what the tests check");
  return answer;
}

// Both ends in processes of their own (the same program, as two launchers
// are): the arguments cross a real command line and a real process
// boundary on their way.
TEST_F(InstanceTest, HandOverFromAnotherProcess) {
  EXPECT_EQ(handOverFromChild(id, {"skid://launch?event=1"}), "unreached") << "nobody listens yet";

  auto listener = listenInChild(id);
  ASSERT_TRUE(listener);
  // Waits for the child's own word that it listens; a hand-over sent earlier could find nobody
  // there and fail by chance.
  ASSERT_EQ(readLine(*listener), "listening");
  // Each text is one that command-line quoting can spoil: a trailing backslash could swallow a
  // closing quote, an empty argument could vanish, and %PATH% could be expanded.
  const std::vector<std::string> args = {
      "skid://launch?event=42", "with space", "say \"hi\"", "trailing\\", "caf\xc3\xa9", "", "%PATH%",
  };
  EXPECT_EQ(handOverFromChild(id, args), "delivered");
  auto got = parseJSON(readLine(*listener));
  ASSERT_TRUE(got) << "the listener's report of the second start";
  EXPECT_EQ((*got)["args"], Json(args));
  // Folders are compared by identity, not by text, since one folder can be spelled in several
  // ways, for instance through a symbolic link.
  auto childDir = fileIdentity((*got)["workDir"].get<std::string>());
  ASSERT_TRUE(childDir) << "the child's working folder: " << (*got)["workDir"];
  EXPECT_EQ(*childDir, *fileIdentity(std::filesystem::current_path()));
  // The listening child exits by itself after one report. A failed wait becomes -1 and so can't
  // pass for exit status 0.
  EXPECT_EQ(listener->wait().value_or(-1), 0);
}

TEST_F(InstanceTest, ListenerInAnotherProcess) {
  {
    Inbox inbox;
    auto listener = listenForSecondStarts(id, inbox.callback());
    ASSERT_THAT(listener, IsOk());
    // Started while this process still holds the id, so the refusal has to work across processes
    // and not just within one.
    auto squatter = listenInChild(id);
    ASSERT_TRUE(squatter);
    EXPECT_EQ(readLine(*squatter), "refused") << "a second listener, even in another process";
    ignore(squatter->wait(), "only reaped: its answer is what the test checks");
  }

  // The listener above ended with its scope, which leaves the id free for this child.
  auto first = listenInChild(id);
  ASSERT_TRUE(first);
  ASSERT_EQ(readLine(*first), "listening");
#ifdef _WIN32
  // This test program is not the program listening: it hands nothing over
  // and would go on alone.
  EXPECT_FALSE(handOver(id, {"skid://launch?event=5"}, "elsewhere")) << "another program's pipe";
  // This start runs the same program as the listener, unlike the test itself, so its arguments are
  // taken.
  EXPECT_EQ(handOverFromChild(id, {"skid://launch?event=7"}), "delivered");
  auto got = parseJSON(readLine(*first));
  ASSERT_TRUE(got) << "the child's report of the second start";
  // The first line reported must be event 7: had event 5 got through before it, that would have
  // been read here instead.
  EXPECT_EQ((*got)["args"], Json::array({"skid://launch?event=7"})) << "only the same program's start arrives";
#else
  EXPECT_TRUE(handOver(id, {"skid://launch?event=7"}, "somewhere"));
  auto got = parseJSON(readLine(*first));
  ASSERT_TRUE(got) << "the child's report of the second start";
  // Compares the whole object, so an extra member would fail too. The working folder is passed on
  // as plain text and need not exist.
  EXPECT_EQ(*got, (Json{{"args", {"skid://launch?event=7"}}, {"workDir", "somewhere"}}));
#endif
  auto status = first->wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
  EXPECT_FALSE(handOver(id, {"x"}, "/")) << "the listener ended with its process";
}

#ifdef _WIN32
// The installer waits on the listener's mutex before it replaces the
// launcher: the mutex is the user's own, so that another user of the
// session can't hold one of that name and keep a silent update waiting.
TEST_F(InstanceTest, TheListenersMutexIsTheUsersOwn) {
  Inbox inbox;
  auto listener = listenForSecondStarts(id, inbox.callback());
  ASSERT_THAT(listener, IsOk());
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD size = 0;
  // Called without a buffer, this only reports the size needed; the second call fills a buffer of
  // that size.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, info.data(), size, &size));
  CloseHandle(token);
  wchar_t* sid = nullptr;
  // The SID lies inside info, so that buffer must stay alive until the text form has been made.
  ASSERT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid, &sid));
  // Widening char by char is right only because the id is plain ASCII.
  const std::wstring shared = L"Local\\" + std::wstring(id.begin(), id.end());
  const std::wstring own = shared + L"-" + sid;
  // The text was allocated by the conversion call and is released here, after own has taken its
  // copy.
  LocalFree(sid);
  // Opens but never creates, so a handle proves that the listener already made a mutex of this
  // name.
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, own.c_str());
  EXPECT_NE(mutex, nullptr) << "the user's own mutex is held";
  if (mutex) CloseHandle(mutex);
  mutex = OpenMutexW(SYNCHRONIZE, FALSE, shared.c_str());
  EXPECT_EQ(mutex, nullptr) << "no mutex of a name any user could take";
  if (mutex) CloseHandle(mutex);
}

TEST(PipeServer, OnlyThisUsersSameProgramAtNoLowerIntegrityIsTrusted) {
  detail::PeerFacts ours{"S-1-5-21-1-2-3-1001", 1, 0x2000, FileID{7, 42}};
  // Changes one fact in a copy of ours, so a refused case can be blamed on that fact alone. With
  // the level at 0x2000, 0x3000 passes as higher and 0x1000 fails as lower.
  auto with = [&](auto change) {
    detail::PeerFacts p = ours;
    change(p);
    return p;
  };
  using P = detail::PeerFacts;
  struct Case {
    const char* what;
    P theirs;
    bool want;
  } cases[] = {
      {"the same", ours, true},
      {"elevated", with([](P& p) { p.integrity = 0x3000; }), true},
      {"another user", with([](P& p) { p.user = "S-1-5-21-1-2-3-1002"; }), false},
      {"another session", with([](P& p) { p.session = 2; }), false},
      {"low integrity", with([](P& p) { p.integrity = 0x1000; }), false},
      {"untrusted", with([](P& p) { p.integrity = 0; }), false},
      {"another program", with([](P& p) { p.image = FileID{7, 43}; }), false},
      {"unknown user", with([](P& p) { p.user.reset(); }), false},
      {"unknown session", with([](P& p) { p.session.reset(); }), false},
      {"unknown integrity", with([](P& p) { p.integrity.reset(); }), false},
      {"unknown program", with([](P& p) { p.image.reset(); }), false},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::trustedPeer(ours, c.theirs), c.want) << c.what;
  // The table only varies their side; here the unknown fact is on ours, and that must refuse as
  // well.
  EXPECT_FALSE(detail::trustedPeer(with([](P& p) { p.integrity.reset(); }), ours)) << "our own level unknown";
}
#endif

}  // namespace
}  // namespace skid::platform
