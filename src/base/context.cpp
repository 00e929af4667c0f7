// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/context.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/detached.h"

namespace skid {

const Error ErrCanceled = newError("context canceled");
const Error ErrDeadlineExceeded = newError("context deadline exceeded");

bool isCanceled(const Error& err) { return is(err, ErrCanceled); }
bool isDeadline(const Error& err) { return is(err, ErrDeadlineExceeded); }

namespace detail {

struct ContextState : std::enable_shared_from_this<ContextState> {
  std::mutex mu;
  std::condition_variable cv;
  Error err;
  std::optional<Clock::time_point> deadline;
  std::map<std::uint64_t, std::function<void()>> hooks;
  std::uint64_t nextHook = 1;
  StopFunc detachFromParent;

  void end(const Error& why) {
    std::map<std::uint64_t, std::function<void()>> run;
    StopFunc detach;
    {
      std::lock_guard lock(mu);
      if (err) return;
      err = why;
      run.swap(hooks);
      detach = std::move(detachFromParent);
    }
    cv.notify_all();
    if (detach) detach();
    for (auto& [id, fn] : run) fn();
  }
};

namespace {

// One thread ends every context whose deadline passes.
class DeadlineTimer {
 public:
  static DeadlineTimer& get() {
    static auto* timer = new DeadlineTimer();  // never destroyed: its thread lives with the process
    return *timer;
  }
  void add(Clock::time_point when, std::weak_ptr<ContextState> s) {
    {
      std::lock_guard lock(mu_);
      queue_.emplace(when, std::move(s));
    }
    cv_.notify_one();
  }

 private:
  DeadlineTimer() { runDetached([this] { loop(); }); }
  void loop() {
    std::unique_lock lock(mu_);
    for (;;) {
      if (queue_.empty()) {
        cv_.wait(lock);
        continue;
      }
      auto first = queue_.begin();
      if (Clock::now() < first->first) {
        cv_.wait_until(lock, first->first);
        continue;
      }
      auto s = first->second.lock();
      queue_.erase(first);
      lock.unlock();
      if (s) s->end(ErrDeadlineExceeded);
      lock.lock();
    }
  }
  std::mutex mu_;
  std::condition_variable cv_;
  std::multimap<Clock::time_point, std::weak_ptr<ContextState>> queue_;
};

}  // namespace
}  // namespace detail

Context::Context() = default;

bool Context::done() const { return static_cast<bool>(err()); }

Error Context::err() const {
  if (!s_) return {};
  std::lock_guard lock(s_->mu);
  return s_->err;
}

bool Context::waitFor(Clock::duration timeout) const {
  if (!s_) {
    std::this_thread::sleep_for(timeout);
    return false;
  }
  std::unique_lock lock(s_->mu);
  return s_->cv.wait_for(lock, timeout, [&] { return static_cast<bool>(s_->err); });
}

void Context::wait() const {
  if (!s_) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::unique_lock lock(s_->mu);
  s_->cv.wait(lock, [&] { return static_cast<bool>(s_->err); });
}

std::optional<Clock::time_point> Context::deadline() const {
  if (!s_) return std::nullopt;
  std::lock_guard lock(s_->mu);
  return s_->deadline;
}

StopFunc Context::onDone(std::function<void()> fn) const {
  if (!s_) return [] { return true; };
  std::uint64_t id;
  {
    std::unique_lock lock(s_->mu);
    if (s_->err) {
      lock.unlock();
      fn();
      return [] { return false; };
    }
    id = s_->nextHook++;
    s_->hooks.emplace(id, std::move(fn));
  }
  std::weak_ptr<detail::ContextState> weak = s_;
  return [weak, id] {
    auto s = weak.lock();
    if (!s) return false;
    std::lock_guard lock(s->mu);
    return s->hooks.erase(id) > 0;
  };
}

std::pair<Context, CancelFunc> WithCancel(const Context& parent) {
  auto s = std::make_shared<detail::ContextState>();
  if (parent.s_) {
    std::lock_guard lock(parent.s_->mu);
    s->deadline = parent.s_->deadline;
  }
  std::weak_ptr<detail::ContextState> weak = s;
  // Register with the parent only after the child is complete, so an already
  // ended parent ends the child at once.
  std::weak_ptr<detail::ContextState> up = parent.s_;
  auto stop = parent.onDone([weak, up] {
    auto c = weak.lock();
    auto p = up.lock();
    if (!c || !p) return;
    Error why;
    {
      std::lock_guard lock(p->mu);
      why = p->err;
    }
    c->end(why);
  });
  {
    std::lock_guard lock(s->mu);
    if (!s->err) s->detachFromParent = std::move(stop);
  }
  // The cancel function keeps the context alive: a caller may keep only the
  // cancel function and still expect it to end what was bound to the context.
  CancelFunc cancel = [s] { s->end(ErrCanceled); };
  return {Context(s), cancel};
}

std::pair<Context, CancelFunc> WithDeadline(const Context& parent, Clock::time_point when) {
  auto parentDeadline = parent.deadline();
  if (parentDeadline && *parentDeadline <= when) return WithCancel(parent);
  auto [ctx, cancel] = WithCancel(parent);
  {
    std::lock_guard lock(ctx.s_->mu);
    ctx.s_->deadline = when;
  }
  if (Clock::now() >= when) ctx.s_->end(ErrDeadlineExceeded);
  else detail::DeadlineTimer::get().add(when, ctx.s_);
  return {ctx, cancel};
}

std::pair<Context, CancelFunc> WithTimeout(const Context& parent, Clock::duration limit) {
  return WithDeadline(parent, Clock::now() + limit);
}

}  // namespace skid
