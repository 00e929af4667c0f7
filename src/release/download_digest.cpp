// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "release/download_digest.h"

namespace skid::release {

digestThread::digestThread(std::size_t maxQueued) : maxQueued_(maxQueued) {
  thread_ = std::thread([this] { run(); });
}

digestThread::~digestThread() {
  {
    std::lock_guard lock(mu_);
    done_ = dropped_ = true;
  }
  queued_.notify_one();
  if (thread_.joinable()) thread_.join();
}

std::string digestThread::take() {
  std::unique_lock lock(mu_);
  freed_.wait(lock, [&] { return busy_ < maxQueued_; });
  if (free_.empty()) return {};
  std::string block = std::move(free_.back());
  free_.pop_back();
  block.clear();
  return block;
}

void digestThread::hash(std::string block, std::size_t n) {
  {
    std::lock_guard lock(mu_);
    queue_.emplace_back(std::move(block), n);
    ++busy_;
  }
  queued_.notify_one();
}

std::string digestThread::hex() {
  {
    std::lock_guard lock(mu_);
    done_ = true;
  }
  queued_.notify_one();
  thread_.join();
  return digest_.hex();
}

void digestThread::run() {
  std::unique_lock lock(mu_);
  for (;;) {
    queued_.wait(lock, [&] { return done_ || !queue_.empty(); });
    if (dropped_ || queue_.empty()) return;
    auto [block, n] = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    digest_.update(block.data(), n);
    lock.lock();
    // Kept for take(): the storage is reused instead of allocated again.
    free_.push_back(std::move(block));
    --busy_;
    freed_.notify_one();
  }
}

}  // namespace skid::release
