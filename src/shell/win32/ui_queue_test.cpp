// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/ui_queue.h"

#include <atomic>
#include <future>
#include <map>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace skid::shell::win32 {
namespace {

// A UI thread of its own: makes the queue, then runs the message loop until
// a queued function quits it.
class UiThread {
 public:
  // Waits until the new thread has built its queue, so id_, nativeId_ and queue_ are set once the
  // constructor returns.
  UiThread() {
    std::promise<UiQueue*> made;
    auto ready = made.get_future();
    thread_ = std::thread([this, &made] {
      id_ = std::this_thread::get_id();
      nativeId_ = GetCurrentThreadId();
      // Lives on the thread's own stack: queue_ must not be used after the join.
      UiQueue queue;
      made.set_value(&queue);
      exitCode_ = runMessageLoop();
      queue.close();
    });
    queue_ = ready.get();
  }
  ~UiThread() {
    if (thread_.joinable()) stop();
  }
  // The quit function runs after work queued earlier. Once the queue is closed it would be dropped
  // and the join would never end; quit() is for that case.
  int stop() {
    queue_->dispatch([] { PostQuitMessage(7); });
    thread_.join();
    return exitCode_;
  }
  // Ends the loop without the queue.
  int quit() {
    // The loop returns WM_QUIT's wParam, here 9, which tells this exit from stop()'s 7.
    PostThreadMessageW(nativeId_, WM_QUIT, 9, 0);
    thread_.join();
    return exitCode_;
  }
  UiQueue& queue() { return *queue_; }
  std::thread::id id() const { return id_; }

 private:
  std::thread thread_;
  std::thread::id id_;
  DWORD nativeId_ = 0;
  UiQueue* queue_ = nullptr;
  int exitCode_ = -1;
};

TEST(UiQueue, RunsOtherThreadsWorkOnTheUiThreadInOrder) {
  UiThread ui;
  constexpr int kThreads = 4, kEach = 300;
  struct Ran {
    int producer, seq;
    bool onUi;
  };
  std::vector<Ran> ran;  // touched on the UI thread only
  std::vector<std::thread> producers;
  for (int p = 0; p < kThreads; ++p)
    producers.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i)
        ui.queue().dispatch([&, p, i] { ran.push_back({p, i, std::this_thread::get_id() == ui.id()}); });
    });
  // With the producers finished, all 4 * 300 = 1200 functions are queued ahead of the quit
  // function.
  for (auto& t : producers) t.join();
  EXPECT_EQ(ui.stop(), 7);

  ASSERT_EQ(ran.size(), size_t(kThreads * kEach));
  std::map<int, int> next;
  // Producers may interleave freely, but each one's numbers must count up from 0 without a gap.
  for (const Ran& r : ran) {
    EXPECT_TRUE(r.onUi);
    EXPECT_EQ(r.seq, next[r.producer]++) << "producer " << r.producer;
  }
}

TEST(UiQueue, WorkFromTheUiThreadRunsAtOnce) {
  UiThread ui;
  std::promise<std::vector<int>> result;
  ui.queue().dispatch([&] {
    std::vector<int> order;
    order.push_back(1);
    // Were this queued instead, the result would be {1, 3}, as it is copied before the loop could
    // get to it.
    ui.queue().dispatch([&] { order.push_back(2); });
    order.push_back(3);
    result.set_value(order);
  });
  EXPECT_EQ(result.get_future().get(), (std::vector<int>{1, 2, 3}));
}

TEST(UiQueue, WorkAfterCloseIsDropped) {
  UiThread ui;
  std::atomic<int> runs = 0;
  std::promise<void> closed;
  ui.queue().dispatch([&] { ++runs; });
  ui.queue().dispatch([&] {
    ui.queue().close();
    closed.set_value();
  });
  // Queued behind the close: dropped with the queue.
  ui.queue().dispatch([&] { runs += 100; });
  closed.get_future().wait();
  // One function that slipped through would make runs 101 or more instead of 1.
  for (int i = 0; i < 50; ++i) ui.queue().dispatch([&] { runs += 100; });
  EXPECT_EQ(ui.quit(), 9);
  EXPECT_EQ(runs.load(), 1);
}

}  // namespace
}  // namespace skid::shell::win32
