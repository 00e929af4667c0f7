// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A file host on 127.0.0.1 for tests and benchmarks: a real cpp-httplib
// server on a port the system picks, serving routes that a test sets up, each
// with the misbehaviours a download must survive (no announced length, a
// length that promises more than is sent, a stall until the test ends, any
// status). Header-only; link PkgConfig::HTTPLIB.
#include "platform/loopback_server.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace skid::testing {

struct Route {
  int status = 200;
  std::string body;
  // Generated content instead of body: size bytes, fill(offset, out, n)
  // writes bytes offset .. offset + n - 1.
  std::int64_t size = -1;
  std::function<void(std::int64_t offset, char* out, size_t n)> fill;
  // Sent without Content-Length (chunked transfer encoding).
  bool chunked = false;
  // A Content-Length other than the content's length (-1: the true one).
  // More than the content: the connection closes after the content.
  std::int64_t announce = -1;
  // Sends the first half of the content, then waits until the host stops
  // (and then drops the connection).
  bool stall = false;
};

class FileHost {
 public:
  FileHost() {
    // One request per connection: a client that keeps connections alive
    // (WinHTTP) would otherwise hold the host's stop for the keep-alive time.
    server_.set_keep_alive_max_count(1);
    server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    port_ = loopback_.start();
  }
  ~FileHost() {
    stopping_ = true;
    loopback_.stop();
  }
  FileHost(const FileHost&) = delete;
  FileHost& operator=(const FileHost&) = delete;

  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return base() + path; }

  void put(const std::string& path, Route route) {
    std::lock_guard lock(mu_);
    routes_[path] = std::move(route);
  }
  void put(const std::string& path, std::string body, int status = 200) {
    Route r;
    r.status = status;
    r.body = std::move(body);
    put(path, std::move(r));
  }
  // How many requests asked for the path.
  int hits(const std::string& path) const {
    std::lock_guard lock(mu_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }

 private:
  void serve(const httplib::Request& req, httplib::Response& res) {
    Route r;
    {
      std::lock_guard lock(mu_);
      ++hits_[req.path];
      auto it = routes_.find(req.path);
      if (it == routes_.end()) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
      }
      r = it->second;
    }
    res.status = r.status;
    auto content = std::make_shared<Route>(std::move(r));
    std::int64_t size = content->fill ? content->size : static_cast<std::int64_t>(content->body.size());
    // Writes [offset, end) of the content to the sink in blocks.
    auto emit = [content](std::int64_t offset, std::int64_t end, httplib::DataSink& sink) {
      std::string block;
      while (offset < end) {
        size_t n = static_cast<size_t>(std::min<std::int64_t>(end - offset, 256 * 1024));
        if (content->fill) {
          block.resize(n);
          content->fill(offset, block.data(), n);
        } else {
          block.assign(content->body, static_cast<size_t>(offset), n);
        }
        if (!sink.write(block.data(), n)) return false;
        offset += static_cast<std::int64_t>(n);
      }
      return true;
    };
    auto wait = [this] {
      while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    if (content->chunked) {
      res.set_chunked_content_provider("application/octet-stream", [content, size, emit, wait](size_t offset, httplib::DataSink& sink) {
        if (offset != 0) return false;
        std::int64_t half = content->stall ? size / 2 : size;
        if (!emit(0, half, sink)) return false;
        if (content->stall) {
          wait();
          return false;
        }
        sink.done();
        return true;
      });
      return;
    }
    if (!content->fill && !content->stall && content->announce < 0) {
      res.set_content(content->body, "application/octet-stream");
      return;
    }
    std::int64_t announced = content->announce >= 0 ? content->announce : size;
    res.set_content_provider(static_cast<size_t>(announced), "application/octet-stream",
                             [content, size, announced, emit, wait](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset != 0) return false;
                               if (content->stall) {
                                 if (emit(0, size / 2, sink)) wait();
                                 return false;
                               }
                               // Everything at once; a short content then ends the connection.
                               return emit(0, size, sink) && size >= announced;
                             });
  }

  http::LoopbackServer loopback_;
  httplib::Server& server_ = loopback_.server;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mu_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
};

}  // namespace skid::testing
