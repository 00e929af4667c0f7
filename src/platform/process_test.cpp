// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "base/fsio.h"
#include "base/error_test_support.h"
#include "base/ignore.h"
#include "base/json.h"
#include "base/tempdir.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/platform_test_support.h"

namespace skid::platform {
namespace {

using namespace std::chrono_literals;
using testing::childProgram;

using testing::tempDir;

// Collects the child's output until it ends, blocking while the child keeps its end open. A read
// error fails the test but still returns what came before it. Call it before wait(): a child with
// more output than the pipe holds can't finish until someone reads.
std::string readAll(PipedChild& child) {
  std::string out;
  char buf[256];
  for (;;) {
    auto n = child.read(buf, sizeof buf);
    EXPECT_THAT(n, IsOk());
    if (!n || *n == 0) return out;
    out.append(buf, *n);
  }
}

// Arguments that a naive command line would split, merge or unescape; the
// Windows quoting rules for backslashes before quotes are the usual trap.
TEST(StartDetached, ArgumentsAndWorkingFolderArriveIntact) {
  // Windows examples: "trailing backslash\" needs quotes for its space, so its last backslash must
  // be doubled or it would escape the closing quote. In the entry with two backslashes before a
  // quote, five must be written: two for each backslash and one for the quote.
  const std::vector<std::string> args = {
      "plain",
      "with space",
      "",
      "say \"hi\"",
      "trailing backslash\\",
      "C:\\Program Files\\Skid\\",
      "\\\\server\\share",
      "back\\\\\"slash-quote",
      "\"",
      "\\",
      "  ",
      "a\tb",
      "%PATH% ^& | < >",
  };
  auto dir = tempDir();
  auto work = dir.path() / "work dir";
  std::filesystem::create_directory(work);
  auto record = dir.path() / "record.json";
  // The first two entries tell the child what to do and where to write. Only the rest is expected
  // back, so the record is compared with args, not with all.
  std::vector<std::string> all = {"record", fsio::fromPath(record)};
  all.insert(all.end(), args.begin(), args.end());
  ASSERT_FALSE(startDetached(childProgram(), all, work));

  // startDetached doesn't wait and returns no handle, so the record's appearance is the only sign
  // that the child ran. The limit keeps a failed start from hanging the test.
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(std::filesystem::exists(record)) << "the child never wrote its record";

  auto text = fsio::readFile(fsio::fromPath(record));
  ASSERT_THAT(text, IsOk());
  auto got = parseJSON(*text);
  ASSERT_TRUE(got.has_value()) << *text;
  const std::string dirGot = got->value("dir", "");
  // Compared by identity, not as text, because the child may report the same folder in another
  // spelling.
  auto cwd = fileIdentity(fsio::toPath(dirGot));
  ASSERT_TRUE(cwd.has_value()) << dirGot;
  EXPECT_EQ(*cwd, *fileIdentity(work)) << dirGot;
  // The empty default turns a record without "args" into a failed comparison.
  EXPECT_EQ(got->value("args", std::vector<std::string>{}), args);
}

TEST(StartDetached, MissingProgramIsAnError) {
  auto dir = tempDir();
  auto err = startDetached(dir.path() / "no-such-program.exe", {}, dir.path());
  ASSERT_TRUE(err);
  // The message must name the program, so that the user can tell what couldn't start.
  EXPECT_THAT(err, ErrorIs(::testing::HasSubstr("no-such-program")));
}

TEST(PipedChild, ReadsOutputAndExitStatus) {
  struct Case {
    std::string text;
    int code;
  };
  // Short output, no output with a non-zero status, and 30000 bytes, which take at least 118 reads
  // of readAll's 256-byte buffer.
  for (const auto& c : std::vector<Case>{{"progress 0.5 half\nerror oops\n", 0}, {"", 3}, {std::string(30000, 'x'), 1}}) {
    auto child = PipedChild::start(childProgram(), {"print", c.text, std::to_string(c.code)}, Context());
    ASSERT_THAT(child, IsOk());
    EXPECT_EQ(readAll(**child), c.text);
    auto status = (*child)->wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, c.code);
  }
}

TEST(PipedChild, CancelKillsTheChildPromptly) {
  auto [ctx, cancel] = WithCancel(Context());
  auto child = PipedChild::start(childProgram(), {"hang", "started\n"}, ctx);
  ASSERT_THAT(child, IsOk());
  char buf[64];
  // Waits until the child has written, so the cancel below hits a running child and not one still
  // starting.
  auto n = (*child)->read(buf, sizeof buf);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(std::string(buf, *n), "started\n");

  auto t0 = std::chrono::steady_clock::now();
  // The cancel comes from a second thread because this one is blocked in readAll by then. The init
  // capture gives the thread its own copy of the function.
  std::thread canceller([cancel = cancel] {
    std::this_thread::sleep_for(100ms);
    cancel();
  });
  readAll(**child);  // ends when the killed child's end of the pipe closes
  auto status = (*child)->wait();
  // Joined before the ASSERT below, which can leave the function early: destroying a thread that
  // is still joinable ends the whole program.
  canceller.join();
  // The cancel comes after about 100 ms, so ten seconds leaves room for a slow machine and still
  // shows a wait that ignored it.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
}

TEST(PipedChild, StartFailures) {
  auto dir = tempDir();
  // A missing program is reported by start itself, not by a later read or wait.
  auto missing = PipedChild::start(dir.path() / "missing.exe", {}, Context());
  EXPECT_FALSE(missing.has_value());

  auto [ctx, cancel] = WithCancel(Context());
  // Cancelled before the start: no child is returned, and the error must be recognisable as a
  // cancellation and not as a failed launch.
  cancel();
  auto ended = PipedChild::start(childProgram(), {"print", "x", "0"}, ctx);
  ASSERT_FALSE(ended.has_value());
  EXPECT_TRUE(isCanceled(ended.error()));
}

#ifndef _WIN32
// A Windows program piped through Wine, as the game installer runs on Linux:
// the stand-in Wine prints what it was given.
TEST(PipedChild, WindowsProgramRunsThroughWine) {
  auto dir = tempDir();
  auto wine = dir.path() / "fake wine";
  // The shell's printf repeats its format for each argument, so every one ends in "|" and "a b"
  // shows up as one piece. The temporary stream closes at the end of the statement, which matters
  // because Linux refuses to execute a file still open for writing.
  std::ofstream(wine) << "#!/bin/sh\nprintf '%s|' \"$@\"\n";
  std::filesystem::permissions(wine, std::filesystem::perms::owner_all);
  auto installer = dir.path() / "skid-install.exe";
  // The "MZ" at the start is what sends the file to Wine, so these three bytes are enough.
  std::ofstream(installer, std::ios::binary) << "MZ\x90";
  const char* old = std::getenv("SKID_WINE");
  const std::string saved = old ? old : "";
  ::setenv("SKID_WINE", wine.c_str(), 1);
  auto child = PipedChild::start(installer, {"--version", "a b"}, Context());
  // Put back straight after the start, before any ASSERT can leave the function. The variable
  // therefore has to be read during start, not later.
  if (old) ::setenv("SKID_WINE", saved.c_str(), 1);
  else ::unsetenv("SKID_WINE");
  ASSERT_THAT(child, IsOk());
  // Wine gets the installer's full path first and then the arguments in their order.
  EXPECT_EQ(readAll(**child), installer.string() + "|--version|a b|");
  EXPECT_EQ(*(*child)->wait(), 0);
}

// Descriptors the launcher's libraries leave inheritable (a socket of the
// page's bridge, say) must not reach the game or an installer.
TEST(Children, InheritNoDescriptorsBeyondTheStandardThree) {
  // Opened without the close-on-exec flag, so a child would inherit both unless the launch code
  // prevents it.
  int leaked[] = {::open("/dev/null", O_RDONLY), ::socket(AF_INET, SOCK_STREAM, 0)};
  for (int fd : leaked) ASSERT_GE(fd, 0);
  auto dir = tempDir();
  struct Case {
    const char* how;
    // Returns an empty string when the child saw no extra descriptors. Any failure on the way
    // returns text instead, so it can't pass for a good result.
    std::function<std::string()> start;  // the child's list of descriptors
  } cases[] = {
      {"detached",
       [&] {
         auto record = dir.path() / "fds.txt";
         EXPECT_FALSE(startDetached(childProgram(), {"fds", record.string()}, dir.path()));
         for (auto until = std::chrono::steady_clock::now() + 20s;
              !std::filesystem::exists(record) && std::chrono::steady_clock::now() < until;)
           std::this_thread::sleep_for(20ms);
         std::ifstream f(record);
         // Without this text a child that never wrote its record would look like one with nothing
         // to report.
         return f ? std::string(std::istreambuf_iterator<char>(f), {}) : std::string("no record");
       }},
      {"piped",
       [&] {
         auto child = PipedChild::start(childProgram(), {"fds", "-"}, Context());
         // The error's text fails the comparison with "" and shows the reason in the test's
         // output.
         if (!child) return child.error().text();
         std::string out = readAll(**child);
         ignore((*child)->wait(), "only reaped");
         return out;
       }},
  };
  for (const auto& c : cases) EXPECT_EQ(c.start(), "") << c.how;
  for (int fd : leaked) ::close(fd);
}
#endif

// The running check by executable name, in another letter case, for a copy
// of the child under a name of its own.
TEST(ProcessRunning, FindsAChildByNameWhileItRuns) {
  auto dir = tempDir();
#ifdef _WIN32
  const std::string name = "SkidTestProc.exe", asked = "SKIDtestPROC.EXE";
#else
  const std::string name = "SkidTestProc", asked = "SKIDtestPROC";
#endif
  auto copy = dir.path() / name;
  std::filesystem::copy_file(childProgram(), copy);
  // Checked before the start, so that the later match can only come from this child.
  EXPECT_FALSE(processRunning(asked));

  auto [ctx, cancel] = WithCancel(Context());
  auto child = PipedChild::start(copy, {"hang", "up\n"}, ctx);
  ASSERT_THAT(child, IsOk());
  char buf[8];
  ASSERT_TRUE((*child)->read(buf, sizeof buf).has_value());  // it runs
  EXPECT_TRUE(processRunning(asked));
  EXPECT_FALSE(processRunning("SkidTestPro"));  // the whole name, not a prefix

  cancel();
  // Waited for before asking again, since a killed process can stay in the process list until it
  // is reaped.
  ASSERT_TRUE((*child)->wait().has_value());
  EXPECT_FALSE(processRunning(asked));
}

}  // namespace
}  // namespace skid::platform
