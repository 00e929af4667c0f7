// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The HTTP client on libcurl. Each request runs on a worker thread driving a
// curl multi handle, so that the end of the Context wakes it at once
// (curl_multi_wakeup) instead of at curl's next progress tick. Finished
// transfers give their handles back to a pool, where each multi handle keeps
// its open connections for the next request to the same server.
#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/http_transfer.h"
#include "platform/env.h"

namespace skid::http {
namespace {

void globalInit() {
  static const bool once = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)once;
}

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return std::string(s);
}

// curl takes its proxy from the standard variables itself; as with Go's
// default transport, localhost and loopback addresses are never proxied,
// besides whatever NO_PROXY names.
std::string noProxy() {
  std::string list = "localhost,127.0.0.0/8,::1";
  for (const char* name : {"NO_PROXY", "no_proxy"})
    if (std::string v = platform::getEnv(name); !v.empty()) return v == "*" ? "*" : v + "," + list;
  return list;
}

// "scheme://host:port" of an address, the part that picks a connection.
std::string origin(std::string_view url) {
  auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, url.find('/', scheme + 3)));
}

// A multi handle with one easy handle, used by one transfer at a time. The
// multi handle's connection cache is what keeps connections for reuse.
struct Handles {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  std::string origin;  // of the last transfer's final address
};

// Idle handles, so that connections outlive their request. curl's shared
// connection cache (the share interface) is not safe for transfers on
// several threads at once, so each transfer takes a whole multi handle for
// itself instead and gives it back when it ends.
class HandlePool {
 public:
  // Handles that last served origin, else the most recently used, else new
  // ones; the easy handle is reset.
  Handles take(const std::string& wanted) {
    Handles h;
    {
      std::lock_guard lock(mu_);
      if (!idle_.empty()) {
        auto it = idle_.end() - 1;
        for (auto i = idle_.begin(); i != idle_.end(); ++i)
          if (i->origin == wanted) it = i;
        h = std::move(*it);
        idle_.erase(it);
      }
    }
    if (h.easy) {
      curl_easy_reset(h.easy);
      return h;
    }
    h.multi = curl_multi_init();
    h.easy = curl_easy_init();
    // A few idle connections per handle; curl closes the oldest beyond that.
    if (h.multi) curl_multi_setopt(h.multi, CURLMOPT_MAXCONNECTS, 4L);
    return h;
  }

  // Keeps the handles for later, or closes them (and their connections) when
  // enough are idle already.
  void giveBack(Handles h) {
    {
      std::lock_guard lock(mu_);
      if (idle_.size() < kMaxIdle) {
        idle_.push_back(std::move(h));
        return;
      }
    }
    close(h);
  }

  static void close(Handles& h) {
    if (h.easy) curl_easy_cleanup(h.easy);
    if (h.multi) curl_multi_cleanup(h.multi);
    h = Handles();
  }

 private:
  static constexpr size_t kMaxIdle = 4;
  std::mutex mu_;
  std::vector<Handles> idle_;  // the most recently used last
};

// Lives as long as the process: transfers may end during static destruction.
HandlePool& pool() {
  static auto* p = new HandlePool;
  return *p;
}

class CurlTransfer : public detail::Transfer {
 public:
  using Transfer::Transfer;

  ~CurlTransfer() override {
    if (added_) curl_multi_remove_handle(h_.multi, h_.easy);
    curl_slist_free_all(headerList_);
    // Handles whose transfer ended early go back too: removing the easy
    // handle closed a connection that was still busy.
    if (h_.multi && h_.easy) {
      char* eff = nullptr;
      curl_easy_getinfo(h_.easy, CURLINFO_EFFECTIVE_URL, &eff);
      h_.origin = origin(eff ? eff : url());
      pool().giveBack(std::move(h_));
    } else {
      HandlePool::close(h_);
    }
  }

  Error setUp(const Request& req) {
    h_ = pool().take(origin(req.url));
    multi_ = h_.multi;
    easy_ = h_.easy;
    if (!multi_ || !easy_) return newError("curl: out of memory");
    CURL* e = easy_;
    curl_easy_setopt(e, CURLOPT_URL, req.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy().c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf_);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransfer::onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    // Large reads from the socket: fewer system calls and hand-overs on a
    // fast link (curl's default is 16 KiB).
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024);
    // A stalled connection: curl's own low-speed limit (under one byte a
    // second for the whole limit, in whole seconds) ends it too, besides the
    // transfer's watch on the reader's side (http_transfer.cpp).
    if (req.stallTimeout.count() > 0) {
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>((req.stallTimeout.count() + 999) / 1000));
    }

    if (req.method == "GET") {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (req.method == "HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
      // POST through curl's own mode so that a 301/302/303 turns it into a
      // GET, as browsers and Go do; other methods are sent as they are.
      if (req.method == "POST") curl_easy_setopt(e, CURLOPT_POST, 1L);
      else curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, req.method.c_str());
      if (!req.body.empty() || req.method == "POST" || req.method == "PUT" || req.method == "PATCH") {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, req.body.c_str());
      }
    }
    for (const auto& [name, value] : req.headers) {
      // "Name;" sends a header with an empty value; "Name:" would remove it.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      headerList_ = curl_slist_append(headerList_, line.c_str());
    }
    // No "Expect: 100-continue" round trip, and no form content type that
    // the caller didn't ask for.
    headerList_ = curl_slist_append(headerList_, "Expect:");
    if (!headerValue(req.headers, "Content-Type")) headerList_ = curl_slist_append(headerList_, "Content-Type:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList_);
    if (curl_multi_add_handle(multi_, e) != CURLM_OK) return newError("curl: can't start the transfer");
    added_ = true;
    return {};
  }

 protected:
  void run() override {
    int running = 1;
    while (!stop_) {
      if (curl_multi_perform(multi_, &running) != CURLM_OK || running == 0) break;
      if (stop_) break;
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    CURLcode rc = CURLE_ABORTED_BY_CALLBACK;
    int queued = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &queued))
      if (m->msg == CURLMSG_DONE) rc = m->data.result;
    if (rc == CURLE_OK) {
      publishBlock();
      finish(Error());
    } else {
      finish(curlError(rc));
    }
  }

  void wake() override {
    stop_ = true;
    curl_multi_wakeup(multi_);
  }

 private:
  void publishBlock() {
    char* eff = nullptr;
    curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &eff);
    publish(blockStatus_, blockHeaders_, eff ? eff : "");
  }

  static size_t onHeader(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    std::string_view line(data, size * n);
    if (line.starts_with("HTTP/")) {
      t->blockHeaders_.clear();
      t->blockStatus_ = 0;
      if (auto sp = line.find(' '); sp != std::string_view::npos)
        t->blockStatus_ = std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
    } else if (line == "\r\n" || line == "\n") {
      // The end of one answer's headers. An interim (1xx) answer or a
      // redirect that curl follows is not the caller's answer; a redirect
      // that curl doesn't follow is settled by the end of the transfer.
      bool redirect = t->blockStatus_ >= 300 && t->blockStatus_ < 400 && headerValue(t->blockHeaders_, "location");
      if (t->blockStatus_ >= 200 && !redirect) t->publishBlock();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      t->blockHeaders_.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return size * n;
  }

  static size_t onData(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    t->publishBlock();
    return t->push(data, size * n) ? size * n : 0;
  }

  static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<CurlTransfer*>(self)->stop_ ? 1 : 0;
  }

  Error curlError(CURLcode rc) const {
    std::string msg = errbuf_[0] ? errbuf_ : curl_easy_strerror(rc);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    // Messages start in lower case (the shared wording, base/error.h).
    if (msg.size() > 1 && std::isupper(static_cast<unsigned char>(msg[0])) &&
        !std::isupper(static_cast<unsigned char>(msg[1])))
      msg[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(msg[0])));
    return newError(msg);
  }

  Handles h_;
  bool added_ = false;
  CURLM* multi_ = nullptr;  // h_'s, for brevity
  CURL* easy_ = nullptr;
  curl_slist* headerList_ = nullptr;
  char errbuf_[CURL_ERROR_SIZE] = {};
  std::atomic<bool> stop_{false};
  int blockStatus_ = 0;  // of the answer whose headers are coming in
  Headers blockHeaders_;
};

}  // namespace

Result<Response> send(Request req) {
  globalInit();
  auto t = std::make_shared<CurlTransfer>(req.method, req.url);
  if (auto err = t->setUp(req)) return failure(transportError(req.method, req.url, err));
  return detail::Transfer::start(t, req);
}

}  // namespace skid::http
