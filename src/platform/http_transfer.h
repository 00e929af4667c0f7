// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The state one HTTP transfer shares between the thread that moves the bytes
// (a worker driving libcurl or WinHTTP) and the caller reading the answer:
// the final status and headers, a bounded body buffer, and how it ended.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/http.h"

namespace skid::http {
// The reason of a transfer dropped by its stall limit (isStalled).
Error stallError(std::chrono::milliseconds limit);
}  // namespace skid::http

namespace skid::http::detail {

class Transfer : public std::enable_shared_from_this<Transfer> {
 public:
  Transfer(std::string method, std::string url) : method_(std::move(method)), url_(std::move(url)) {}
  virtual ~Transfer() = default;

  const std::string& method() const { return method_; }
  const std::string& url() const { return url_; }
  const Context& context() const { return ctx_; }

  // Worker side.
  // The final answer has begun; later calls do nothing.
  void publish(int status, Headers headers, std::string finalUrl);
  // Appends body bytes, waiting while the reader is behind. False once the
  // transfer is aborted: the worker should stop.
  bool push(const char* data, size_t size);
  // The worker is done; failure is null when the whole body arrived.
  void finish(Error failure);
  bool aborted() const;

  // Caller side.
  // Derives the transfer's Context (with the overall limit), starts the
  // worker and waits for the answer's headers.
  static Result<Response> start(std::shared_ptr<Transfer> t, const Request& req);
  Result<size_t> read(char* out, size_t size);
  // Everything buffered, swapped into chunk; chunk's storage takes the
  // buffer's place.
  Result<size_t> readChunk(std::string& chunk);
  // Ends the transfer and waits for the worker; safe to call more than once.
  void close();

 protected:
  // Runs on the worker thread: the whole exchange.
  virtual void run() = 0;
  // Wakes a worker blocked in the transport once aborted() is true. Called
  // from any thread, possibly after the worker has finished.
  virtual void wake() {}
  // Whether close() may wait for the worker. A transport whose blocking calls
  // don't end when woken (WinHTTP under Wine) runs its worker detached, to
  // finish alone; it holds its own reference to the transfer.
  virtual bool joinable() const { return true; }

 private:
  void abort(Error why);
  // Waits for buffered bytes, the end of the body or an abort (mu_ held). An
  // error when aborted, or when the body ended short and nothing is left.
  Error awaitBytes(std::unique_lock<std::mutex>& lock);
  // Waits (mu_ held) until ready() or the stall limit has passed since the
  // last sign of the answer, and then aborts the transfer as stalled.
  template <class Ready>
  void waitActive(std::unique_lock<std::mutex>& lock, Ready ready);

  std::string method_, url_;
  Context ctx_;
  CancelFunc cancel_;
  StopFunc stopHook_ = [] { return true; };
  std::thread worker_;
  std::chrono::milliseconds stall_{0};
  Clock::time_point lastActivity_;  // the last answer or body bytes (mu_)

  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool published_ = false, finished_ = false, aborted_ = false;
  bool workerWaiting_ = false;  // push() waits for the reader to make room
  Error abortReason_, failure_;
  Response head_;
  std::string buffer_;
  size_t bufferStart_ = 0;
};

}  // namespace skid::http::detail
