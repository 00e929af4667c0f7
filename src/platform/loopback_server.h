// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A cpp-httplib server on 127.0.0.1, serving on a thread of its own (the
// sign-in's callback server and the tests' servers) or on the caller's (the
// browser shell). Header-only, so only the code that includes it links
// cpp-httplib (PkgConfig::HTTPLIB).
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace skid::http {

class LoopbackServer {
 public:
  LoopbackServer() {
#ifdef _WIN32
    // The library's default sets SO_REUSEADDR, which on Windows lets any
    // other program bind the same port and take our connections (the
    // sign-in's callback, the page's bridge); SO_EXCLUSIVEADDRUSE alone
    // keeps the port ours.
    server.set_socket_options([](socket_t sock) {
      BOOL yes = TRUE;
      ::setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
    });
#endif
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer() { stop(); }

  // Routes and options go here before start().
  httplib::Server server;

  // Binds 127.0.0.1:port (0: a port the system picks) without serving yet,
  // for a caller whose routes need the port; connections queue until
  // start(). The port, or 0 when it can't be bound.
  int bind(int port = 0) {
    if (port == 0) {
      const int got = server.bind_to_any_port("127.0.0.1");
      port_ = got > 0 ? got : 0;
    } else {
      port_ = server.bind_to_port("127.0.0.1", port) ? port : 0;
    }
    return port_;
  }

  // Serves on a thread of its own, binding first unless bind() did, and
  // returns once the serving loop runs: the server's stop() does nothing
  // before that. The port, or 0 when it can't be bound.
  int start(int port = 0) {
    if (port_ == 0 && bind(port) == 0) return 0;
    thread_ = std::thread([this] { (void)serve(); });  // a failed loop ends the wait below
    waitServing();
    return port_;
  }

  // Serves on the calling thread until stopServe(), binding first unless
  // bind() did. False when it can't bind or the serving loop fails.
  [[nodiscard]] bool serve() {
    if (port_ == 0 && bind() == 0) return false;
    const bool served = server.listen_after_bind();
    finished_ = true;
    return served;
  }

  // Ends a serve() that another thread runs or is about to run: waits for
  // its loop, since the server's stop() does nothing before that.
  void stopServe() {
    waitServing();
    server.stop();
  }

  // Closes the listening socket and waits for the handlers to finish; does
  // nothing when the server isn't serving.
  void stop() {
    if (!thread_.joinable()) return;
    server.stop();
    thread_.join();
  }

  int port() const { return port_; }
  std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  void waitServing() {
    while (!server.is_running() && !finished_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> finished_{false};
};

}  // namespace skid::http
