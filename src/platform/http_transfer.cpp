// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/http_transfer.h"

#include <cstring>

#include "base/detached.h"

namespace skid::http::detail {

namespace {
// How far the network may run ahead of the reader. A worker that found the
// buffer full sleeps until the reader has drained it to half, so that the two
// threads hand over large runs of bytes instead of taking turns per chunk.
constexpr size_t kBufferLimit = 1024 * 1024;
constexpr size_t kResumeBelow = kBufferLimit / 2;

class StreamBody : public Body {
 public:
  explicit StreamBody(std::shared_ptr<Transfer> t) : t_(std::move(t)) {}
  ~StreamBody() override { t_->close(); }
  Result<size_t> read(char* out, size_t size) override { return t_->read(out, size); }
  Result<size_t> readChunk(std::string& chunk) override { return t_->readChunk(chunk); }

 private:
  std::shared_ptr<Transfer> t_;
};
}  // namespace

void Transfer::publish(int status, Headers headers, std::string finalUrl) {
  std::lock_guard lock(mu_);
  if (published_) return;
  published_ = true;
  head_.status = status;
  head_.headers = std::move(headers);
  head_.url = finalUrl.empty() ? url_ : std::move(finalUrl);
  lastActivity_ = Clock::now();
  cv_.notify_all();
}

bool Transfer::push(const char* data, size_t size) {
  std::unique_lock lock(mu_);
  if (buffer_.size() - bufferStart_ >= kBufferLimit) {
    workerWaiting_ = true;
    cv_.wait(lock, [&] { return aborted_ || buffer_.size() - bufferStart_ <= kResumeBelow; });
    workerWaiting_ = false;
  }
  if (aborted_) return false;
  // Compact only once the read part outweighs the rest, so a steady stream
  // moves each byte at most about once.
  if (bufferStart_ > 0 && bufferStart_ >= buffer_.size() - bufferStart_) {
    buffer_.erase(0, bufferStart_);
    bufferStart_ = 0;
  }
  bool wasEmpty = bufferStart_ == buffer_.size();
  buffer_.append(data, size);
  lastActivity_ = Clock::now();
  // Only a reader waiting on an empty buffer needs waking.
  if (wasEmpty) cv_.notify_all();
  return true;
}

void Transfer::finish(Error failure) {
  std::lock_guard lock(mu_);
  if (finished_) return;
  finished_ = true;
  failure_ = std::move(failure);
  cv_.notify_all();
}

bool Transfer::aborted() const {
  std::lock_guard lock(mu_);
  return aborted_;
}

void Transfer::abort(Error why) {
  {
    std::lock_guard lock(mu_);
    if (aborted_) return;
    aborted_ = true;
    abortReason_ = std::move(why);
  }
  cv_.notify_all();
  wake();
}

template <class Ready>
void Transfer::waitActive(std::unique_lock<std::mutex>& lock, Ready ready) {
  if (stall_.count() <= 0) {
    cv_.wait(lock, ready);
    return;
  }
  while (!ready()) {
    if (cv_.wait_until(lock, lastActivity_ + stall_, ready)) return;
    if (Clock::now() < lastActivity_ + stall_) continue;
    lock.unlock();
    abort(stallError(stall_));
    lock.lock();
  }
}

Result<Response> Transfer::start(std::shared_ptr<Transfer> t, const Request& req) {
  std::tie(t->ctx_, t->cancel_) =
      req.timeout.count() > 0 ? WithTimeout(req.ctx, req.timeout) : WithCancel(req.ctx);
  t->stall_ = req.stallTimeout;
  t->lastActivity_ = Clock::now();
  if (auto err = t->ctx_.err()) {
    t->cancel_();
    return failure(transportError(t->method_, t->url_, err));
  }
  auto work = [t] {
    t->run();
    t->finish(Error());  // in case run() returned without saying how it ended
  };
  if (t->joinable()) t->worker_ = std::thread(std::move(work));
  else runDetached(std::move(work));
  std::weak_ptr<Transfer> weak = t;
  t->stopHook_ = t->ctx_.onDone([weak] {
    if (auto s = weak.lock()) s->abort(s->ctx_.err());
  });

  std::unique_lock lock(t->mu_);
  t->waitActive(lock, [&] { return t->aborted_ || t->published_ || t->finished_; });
  Error err;
  if (t->aborted_) err = transportError(t->method_, t->url_, t->abortReason_);
  else if (!t->published_) err = transportError(t->method_, t->url_, t->failure_ ? t->failure_ : newError("no answer"));
  if (err) {
    lock.unlock();
    t->close();
    return failure(err);
  }
  Response r;
  r.status = t->head_.status;
  r.headers = t->head_.headers;
  r.url = t->head_.url;
  lock.unlock();
  r.body = std::make_unique<StreamBody>(t);
  return r;
}

Error Transfer::awaitBytes(std::unique_lock<std::mutex>& lock) {
  waitActive(lock, [&] { return aborted_ || finished_ || bufferStart_ < buffer_.size(); });
  if (aborted_) return transportError(method_, url_, abortReason_ ? abortReason_ : newError("body closed"), true);
  if (bufferStart_ < buffer_.size() || !failure_) return {};
  return transportError(method_, url_, failure_, true);
}

Result<size_t> Transfer::read(char* out, size_t size) {
  std::unique_lock lock(mu_);
  if (Error err = awaitBytes(lock)) return failure(err);
  size_t n = std::min(size, buffer_.size() - bufferStart_);
  std::memcpy(out, buffer_.data() + bufferStart_, n);
  bufferStart_ += n;
  if (bufferStart_ == buffer_.size()) {
    buffer_.clear();
    bufferStart_ = 0;
  }
  // Only a worker waiting on a full buffer needs waking, once it has room.
  if (workerWaiting_ && buffer_.size() - bufferStart_ <= kResumeBelow) cv_.notify_all();
  return n;
}

Result<size_t> Transfer::readChunk(std::string& chunk) {
  std::unique_lock lock(mu_);
  chunk.clear();
  if (Error err = awaitBytes(lock)) return failure(err);
  buffer_.erase(0, bufferStart_);
  bufferStart_ = 0;
  chunk.swap(buffer_);
  if (workerWaiting_) cv_.notify_all();
  return chunk.size();
}

void Transfer::close() {
  abort(Error());
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
  stopHook_();
  if (cancel_) cancel_();
}

}  // namespace skid::http::detail
