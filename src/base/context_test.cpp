// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace skid {
namespace {

using namespace std::chrono_literals;

TEST(Context, BackgroundNeverEnds) {
  Context bg;
  EXPECT_FALSE(bg.done());
  EXPECT_FALSE(bg.err());
  EXPECT_FALSE(bg.deadline());
  EXPECT_FALSE(bg.waitFor(1ms));
}

TEST(Context, CancelEndsContextAndChildrenButNotParent) {
  auto [parent, cancelParent] = WithCancel(Context());
  auto [child, cancelChild] = WithCancel(parent);
  auto [grandchild, cancelGrandchild] = WithCancel(child);
  cancelChild();
  cancelChild();  // again: no effect
  EXPECT_FALSE(parent.done());
  EXPECT_EQ(child.err(), ErrCanceled);
  EXPECT_EQ(grandchild.err(), ErrCanceled);
  EXPECT_TRUE(grandchild.waitFor(0ms));
  cancelParent();
}

TEST(Context, DeadlineEndsWithDeadlineErrorAndRunsHooks) {
  auto [ctx, cancel] = WithTimeout(Context(), 30ms);
  auto [child, cancelChild] = WithCancel(ctx);
  std::atomic<int> ran{0};
  auto stop = child.onDone([&] { ran++; });
  EXPECT_TRUE(child.waitFor(5s));
  EXPECT_TRUE(isDeadline(child.err()));
  EXPECT_TRUE(isDeadline(ctx.err()));
  // Hooks run just after waiters are woken, outside the context's lock.
  for (int i = 0; i < 500 && ran.load() == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(ran.load(), 1);
  EXPECT_FALSE(stop()) << "already ran";
  cancel();  // after the deadline: the error stays the deadline's
  EXPECT_TRUE(isDeadline(ctx.err()));
}

TEST(Context, ChildDeadlineNeverLaterThanParent) {
  auto [parent, c1] = WithTimeout(Context(), 1s);
  auto [child, c2] = WithTimeout(parent, 1h);
  EXPECT_EQ(child.deadline(), parent.deadline());
  c1();
  EXPECT_EQ(child.err(), ErrCanceled);
}

TEST(Context, OnDoneRunsOnceAndCanBeTakenBack) {
  auto [ctx, cancel] = WithCancel(Context());
  std::atomic<int> a{0}, b{0};
  auto stopA = ctx.onDone([&] { a++; });
  auto stopB = ctx.onDone([&] { b++; });
  EXPECT_TRUE(stopB());
  cancel();
  EXPECT_EQ(a.load(), 1);
  EXPECT_EQ(b.load(), 0);
  int late = 0;
  ctx.onDone([&] { late++; });  // already ended: runs at once
  EXPECT_EQ(late, 1);
}

TEST(Context, CancelReachesHooksAfterTheContextHandleIsGone) {
  std::atomic<int> ran{0};
  CancelFunc cancel;
  {
    auto [ctx, c] = WithCancel(Context());
    ctx.onDone([&] { ran++; });
    cancel = c;
  }
  cancel();
  EXPECT_EQ(ran.load(), 1);
}

TEST(Context, CancelFromManyThreadsAtOnce) {
  auto [ctx, cancel] = WithCancel(Context());
  std::atomic<int> ran{0};
  auto stop = ctx.onDone([&] { ran++; });
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([c = cancel] { c(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(ctx.err(), ErrCanceled);
}

}  // namespace
}  // namespace skid
