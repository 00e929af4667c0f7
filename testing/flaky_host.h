// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A file host on 127.0.0.1 with a bad connection, for the download tests, the
// end-to-end tests and bench/download: a real cpp-httplib server that
// answers Range requests (with If-Range against its ETag) and, as told,
// drops the connection after every so many bytes of an answer, stalls once
// in the middle of one, or ignores ranges and sends the whole file. It counts
// the bytes it sent, so a test can tell how much a download fetched.
// Header-only; link PkgConfig::HTTPLIB.
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/loopback_server.h"

namespace skid::testing {

struct Faults {
  std::int64_t dropEvery = 0;  // an answer's connection drops after this many bytes; 0: never
  int drops = -1;              // how many drops in all; -1: no end
  std::int64_t stallAt = -1;   // the first answer to reach this offset of the file stops there...
  std::chrono::milliseconds stallFor{0};  // ...this long, then goes on (if anyone still listens)
  bool ignoreRange = false;    // every answer is 200 with the whole file
  int failFirst = 0;           // the first requests answered with failStatus
  int failStatus = 503;
  std::string retryAfter;      // sent with failStatus when not empty
};

class FlakyHost {
 public:
  // files: the path's content, or nullopt for 404; lookups run per request.
  using Files = std::function<std::optional<std::shared_ptr<const std::string>>(const std::string& path)>;

  explicit FlakyHost(Files files = {}) : files_(std::move(files)) {
    server_.set_keep_alive_max_count(1);
    server_.Get("/_flaky/stats", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"sent\":" + std::to_string(sent()) + ",\"requests\":" + std::to_string(requests()) +
                          ",\"ranged\":" + std::to_string(ranged()) + "}",
                      "application/json");
    });
    server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    port_ = loopback_.start();
  }
  ~FlakyHost() {
    stopping_ = true;
    loopback_.stop();
  }
  FlakyHost(const FlakyHost&) = delete;
  FlakyHost& operator=(const FlakyHost&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Serves content at path; a new content gets a new ETag.
  void put(const std::string& path, std::string content) {
    std::lock_guard lock(mu_);
    own_[path] = {std::make_shared<const std::string>(std::move(content)), ++generation_};
  }
  void setFaults(Faults f) {
    std::lock_guard lock(mu_);
    faults_ = std::move(f);
    stalled_ = false;
    dropped_ = 0;
    failed_ = 0;
  }
  void resetCounts() {
    sent_ = 0;
    requests_ = 0;
    ranged_ = 0;
  }
  std::int64_t sent() const { return sent_; }
  int requests() const { return requests_; }
  int ranged() const { return ranged_; }

 private:
  static std::optional<std::int64_t> rangeStart(const httplib::Request& req) {
    std::string v = req.get_header_value("Range");
    if (!v.starts_with("bytes=") || v.find(',') != std::string::npos) return std::nullopt;
    std::int64_t n = -1;
    auto [end, ec] = std::from_chars(v.data() + 6, v.data() + v.size(), n);
    if (ec != std::errc() || end == v.data() + 6 || *end != '-') return std::nullopt;
    return n;
  }

  void serve(const httplib::Request& req, httplib::Response& res) {
    // The ranges are this host's to answer, not the library's.
    const_cast<httplib::Request&>(req).ranges.clear();
    ++requests_;
    std::shared_ptr<const std::string> content;
    std::string etag;
    Faults f;
    {
      std::lock_guard lock(mu_);
      if (auto it = own_.find(req.path); it != own_.end()) {
        content = it->second.first;
        etag = "\"g" + std::to_string(it->second.second) + "\"";
      }
      f = faults_;
      if (failed_ < f.failFirst) {
        ++failed_;
        res.status = f.failStatus;
        if (!f.retryAfter.empty()) res.set_header("Retry-After", f.retryAfter);
        res.set_content("busy", "text/plain");
        return;
      }
    }
    if (!content && files_) {
      if (auto found = files_(req.path)) {
        content = *found;
        etag = "\"s" + std::to_string(content->size()) + "\"";
      }
    }
    if (!content) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    const auto size = static_cast<std::int64_t>(content->size());
    std::int64_t from = 0;
    auto start = rangeStart(req);
    if (start) ++ranged_;
    std::string ifRange = req.get_header_value("If-Range");
    if (start && !f.ignoreRange && (ifRange.empty() || ifRange == etag)) {
      if (*start >= size) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
      }
      from = *start;
      res.status = 206;
      res.set_header("Content-Range",
                     "bytes " + std::to_string(from) + "-" + std::to_string(size - 1) + "/" + std::to_string(size));
    } else {
      res.status = 200;
    }
    res.set_header("ETag", etag);
    res.set_header("Accept-Ranges", "bytes");
    res.set_content_provider(static_cast<size_t>(size - from), "application/octet-stream",
                             [this, content, from, size, f](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset != 0) return false;
                               return emit(*content, from, size, f, sink);
                             });
  }

  // The answer from `from` to the end, with the faults; false drops the connection.
  bool emit(const std::string& content, std::int64_t from, std::int64_t size, const Faults& f, httplib::DataSink& sink) {
    std::int64_t pos = from, thisAnswer = 0;
    while (pos < size) {
      std::int64_t n = std::min<std::int64_t>(size - pos, 64 * 1024);
      bool drop = false, stall = false;
      {
        std::lock_guard lock(mu_);
        if (f.dropEvery > 0 && (f.drops < 0 || dropped_ < f.drops)) {
          std::int64_t left = f.dropEvery - thisAnswer;
          if (left <= n) {
            n = left;
            drop = true;
          }
        }
        if (f.stallAt >= 0 && !stalled_ && pos <= f.stallAt && f.stallAt < pos + n) {
          n = f.stallAt - pos;
          drop = false;
          stall = true;
          stalled_ = true;
        }
        if (drop) ++dropped_;
      }
      if (n > 0) {
        if (!sink.write(content.data() + pos, static_cast<size_t>(n))) return false;
        sent_ += n;
        pos += n;
        thisAnswer += n;
      }
      if (drop) return false;
      if (stall) {
        auto until = std::chrono::steady_clock::now() + f.stallFor;
        while (!stopping_ && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (stopping_ || !sink.is_writable()) return false;
      }
    }
    return true;
  }

  Files files_;
  http::LoopbackServer loopback_;
  httplib::Server& server_ = loopback_.server;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::int64_t> sent_{0};
  std::atomic<int> requests_{0}, ranged_{0};
  std::mutex mu_;
  std::map<std::string, std::pair<std::shared_ptr<const std::string>, int>> own_;
  int generation_ = 0;
  Faults faults_;
  bool stalled_ = false;
  int dropped_ = 0, failed_ = 0;
};

}  // namespace skid::testing
