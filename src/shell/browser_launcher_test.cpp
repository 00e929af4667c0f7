// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The real launcher started with --browser, as any web page in the player's
// browser can reach it: what it takes in and what it serves.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "base/tempdir.h"

namespace skid::shell {
namespace {

// skid-launcher --browser in a home, data and runtime folder of its own,
// ended when the fixture goes.
class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dir = TempDir::make("", "skid-browser-launcher-*");
    ASSERT_TRUE(dir) << dir.error().text();
    dir_.emplace(std::move(*dir));
    const std::string root = dir_->path().string();
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::setenv("HOME", root.c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
      ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
      ::unsetenv("SKID_EVENT_URL");
      ::execl(SKID_LAUNCHER, SKID_LAUNCHER, "--browser", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, std::regex(R"(http://(127\.0\.0\.1:(\d+))/#token=[0-9a-f]+)"))) << line;
    host_ = m[1];
    port_ = std::stoi(m[2]);
  }

  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // The launcher's peak resident memory so far, in KiB.
  long peakKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
  }

  std::optional<TempDir> dir_;
  pid_t pid_ = -1;
  std::string host_;
  int port_ = 0;
};

// Sends the request head and then `size` bytes of body, as fast as the
// launcher takes them; stops when it closes the connection.
void post(int port, const std::string& head, size_t size) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<unsigned short>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  timeval wait{20, 0};
  ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  bool open = ::send(s, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size());
  const std::string block(1 << 16, 'x');
  for (size_t sent = 0; open && sent < size; sent += block.size())
    open = ::send(s, block.data(), block.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(block.size());
  ::close(s);
}

// A token-less call announcing and sending 200 MB: the launcher refuses it on
// its headers and closes the connection, so its memory doesn't grow with the
// body (it grew by the whole body when the body was read as a next request).
TEST_F(Launcher, RefusesA200MBBodyWithoutTakingItIn) {
  httplib::Client client("127.0.0.1", port_);
  ASSERT_TRUE(client.Get("/"));  // the launcher has served once before the baseline
  const long before = peakKiB();
  ASSERT_GT(before, 0);
  constexpr size_t size = 200'000'000;
  post(port_,
       "POST /bridge/call HTTP/1.1\r\nHost: " + host_ + "\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(size) + "\r\n\r\n",
       size);
  // It still serves afterwards, so it has handled that connection.
  ASSERT_TRUE(client.Get("/"));
  const long grown = peakKiB() - before;
  EXPECT_LT(grown, 16 * 1024) << "peak memory grew by " << grown / 1024 << " MiB";
}

// The page document opens its <head> with its security policy, before any
// script or style sheet, and has no inline script for the policy to allow;
// the header repeats the policy and keeps the page out of other sites' frames.
TEST_F(Launcher, ServesThePageUnderItsPolicy) {
  httplib::Client client("127.0.0.1", port_);
  auto page = client.Get("/");
  ASSERT_TRUE(page);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page->body, m,
                                std::regex(R"re(<head>\s*<meta http-equiv="Content-Security-Policy" content="([^"]*)")re")))
      << page->body.substr(0, 600);
  std::string policy = m[1];
  for (size_t at; (at = policy.find("&#39;")) != std::string::npos;) policy.replace(at, 5, "'");
  EXPECT_NE(policy.find("script-src 'self'"), std::string::npos) << policy;
  EXPECT_EQ(page->get_header_value("Content-Security-Policy"), policy + "; frame-ancestors 'none'");
  EXPECT_FALSE(std::regex_search(page->body, std::regex(R"(<script(?![^>]*\ssrc=)[^>]*>)"))) << "an inline script";
  const std::regex scriptTag(R"re(<script[^>]*\ssrc="([^"]+)")re");
  for (std::sregex_iterator it(page->body.begin(), page->body.end(), scriptTag), end; it != end; ++it) {
    auto script = client.Get((*it)[1].str());
    ASSERT_TRUE(script) << (*it)[1];
    EXPECT_EQ(script->status, 200) << (*it)[1];
  }
}

}  // namespace
}  // namespace skid::shell
