// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The browser backend's server apart from its socket, for tests: every
// route run() serves, on a server that need not listen.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "platform/loopback_server.h"
#include "shell/shell.h"

namespace skid::shell::browser::detail {

using namespace std::chrono_literals;

// The event streams that are open now; each has its own queue of messages.
class Listeners {
 public:
  struct Stream {
    std::deque<std::string> pending;
  };

  std::shared_ptr<Stream> add() {
    auto s = std::make_shared<Stream>();
    std::lock_guard lock(mu_);
    if (streams_.empty()) s->pending = std::exchange(backlog_, {});
    streams_.push_back(s);
    return s;
  }
  void remove(const std::shared_ptr<Stream>& s) {
    std::lock_guard lock(mu_);
    streams_.remove(s);
  }
  void broadcast(const std::string& message) {
    std::lock_guard lock(mu_);
    // Events sent while the page is (re)loading wait for its stream, as in
    // the window; a page that never comes keeps only the latest ones.
    if (streams_.empty()) {
      backlog_.push_back(message);
      if (backlog_.size() > kBacklog) backlog_.pop_front();
    }
    for (auto& s : streams_) s->pending.push_back(message);
    changed_.notify_all();
  }
  // How many streams are open: pages that are there.
  size_t count() {
    std::lock_guard lock(mu_);
    return streams_.size();
  }
  void stop() {
    std::lock_guard lock(mu_);
    stopped_ = true;
    changed_.notify_all();
  }
  // The next messages for s; empty after a quiet while (the caller then
  // sends a comment to find out whether the browser is still there: the
  // second write after a tab closed fails, so a gone page shows within two
  // of these) or once stopped, which `stopped` tells.
  std::deque<std::string> next(const std::shared_ptr<Stream>& s, bool& stopped) {
    std::unique_lock lock(mu_);
    changed_.wait_for(lock, 5s, [&] { return stopped_ || !s->pending.empty(); });
    stopped = stopped_;
    return std::exchange(s->pending, {});
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  static constexpr size_t kBacklog = 64;
  std::list<std::shared_ptr<Stream>> streams_;
  std::deque<std::string> backlog_;
  bool stopped_ = false;
};

struct Shared {
  http::LoopbackServer loopback;
  Listeners listeners;
  std::atomic<bool> quitting = false;

  void quit() {
    if (quitting.exchange(true)) return;
    listeners.stop();
    // The start-up hook may quit before run() serves: this waits for it.
    loopback.stopServe();
  }
};

// Sets up every route of shared's server: the page, the bridge's calls with
// token, its event stream, and the Host check against host ("127.0.0.1:PORT").
void route(const std::shared_ptr<Shared>& shared, const Options& options, const std::string& host,
           const std::string& token);

}  // namespace skid::shell::browser::detail
