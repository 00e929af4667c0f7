// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A download's SHA-256 worked out on a thread of its own, so that receiving,
// writing and hashing overlap and the hash is the only serial step. The
// download hands over each block once it is written and takes back blocks
// the hash is done with; it waits while `maxQueued` blocks are with the hash,
// so memory stays flat whatever the file's size.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/hash.h"

namespace skid::release {

class digestThread {
 public:
  explicit digestThread(std::size_t maxQueued);
  // Stops the thread; blocks still queued are dropped unhashed.
  ~digestThread();
  digestThread(const digestThread&) = delete;
  digestThread& operator=(const digestThread&) = delete;

  // An empty block to fill, with the storage of one already hashed when
  // there is one; waits while maxQueued blocks wait for the hash.
  std::string take();
  // Queues the first n bytes of block for the hash.
  void hash(std::string block, std::size_t n);
  // Waits until every queued block is hashed and returns the digest in
  // lower-case hexadecimal. Call once, after the last hash().
  std::string hex();

 private:
  void run();

  const std::size_t maxQueued_;
  Digest digest_ = Digest::sha256();

  std::mutex mu_;
  std::condition_variable freed_, queued_;
  std::vector<std::string> free_;
  std::deque<std::pair<std::string, std::size_t>> queue_;
  std::size_t busy_ = 0;  // blocks queued or being hashed
  bool done_ = false;     // no more blocks will come
  bool dropped_ = false;  // the rest is not wanted
  std::thread thread_;
};

}  // namespace skid::release
