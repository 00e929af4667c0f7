// The HTTP client on libcurl. Each request runs on a worker thread driving a
// curl multi handle, so that the end of the Context can wake it at once
// (curl_multi_wakeup) instead of waiting for curl's next progress tick. The
// body reaches the reader through a bounded buffer: when the reader falls
// behind, the worker waits and the server's TCP window closes.
#include <curl/curl.h>

#include <cctype>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/http.h"

namespace skid::http {
namespace {

constexpr size_t kBufferLimit = 256 * 1024;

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

struct Transfer {
  std::string method, url;
  Context ctx;
  CancelFunc cancelCtx;
  StopFunc stopHook = [] { return true; };

  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  char errbuf[CURL_ERROR_SIZE] = {};
  std::thread worker;

  std::mutex mu;
  std::condition_variable cv;
  bool headersDone = false;  // the final answer's headers are in
  bool finished = false;     // the worker is done with curl
  bool aborted = false;
  Error abortReason;         // the Context's error; null when the reader closed the body
  CURLcode result = CURLE_OK;
  int status = 0;
  Headers headers;           // of the final answer once headersDone
  std::string finalUrl;
  std::string buffer;        // received, not yet read: buffer[bufferStart..]
  size_t bufferStart = 0;

  // Headers of the answer being received (redirects each start a new block).
  int blockStatus = 0;
  Headers blockHeaders;
  std::atomic<bool> stop{false};

  ~Transfer() {
    if (easy) {
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
    }
    if (multi) curl_multi_cleanup(multi);
    curl_slist_free_all(headerList);
  }

  // Called with mu held, when the final answer starts.
  void publishHeaders() {
    if (headersDone) return;
    headersDone = true;
    status = blockStatus;
    headers = std::move(blockHeaders);
    char* eff = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff) finalUrl = eff;
    cv.notify_all();
  }

  void abort(Error why) {
    {
      std::lock_guard lock(mu);
      if (aborted) return;
      aborted = true;
      abortReason = std::move(why);
    }
    stop = true;
    cv.notify_all();
    curl_multi_wakeup(multi);
  }

  static size_t onHeader(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::string_view line(data, size * n);
    std::lock_guard lock(t->mu);
    if (line.starts_with("HTTP/")) {
      t->blockHeaders.clear();
      t->blockStatus = 0;
      auto sp = line.find(' ');
      if (sp != std::string_view::npos) t->blockStatus = std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
    } else if (line == "\r\n" || line == "\n") {
      // End of a block. An interim (1xx) answer or a redirect that curl
      // follows is not the answer the caller gets; the latter is settled by
      // the first body byte or the end of the transfer instead.
      bool redirect = t->blockStatus >= 300 && t->blockStatus < 400 && headerValue(t->blockHeaders, "location");
      if (t->blockStatus >= 200 && !redirect) t->publishHeaders();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      t->blockHeaders.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return size * n;
  }

  static size_t onData(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::unique_lock lock(t->mu);
    t->publishHeaders();
    t->cv.wait(lock, [&] { return t->aborted || t->buffer.size() - t->bufferStart < kBufferLimit; });
    if (t->aborted) return 0;
    if (t->bufferStart > 0) {
      t->buffer.erase(0, t->bufferStart);
      t->bufferStart = 0;
    }
    t->buffer.append(data, size * n);
    t->cv.notify_all();
    return size * n;
  }

  static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(self)->stop ? 1 : 0;
  }

  void run() {
    int running = 1;
    while (!stop) {
      if (curl_multi_perform(multi, &running) != CURLM_OK || running == 0) break;
      if (stop) break;
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    CURLcode rc = CURLE_ABORTED_BY_CALLBACK;
    int queued = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &queued))
      if (m->msg == CURLMSG_DONE) rc = m->data.result;
    std::lock_guard lock(mu);
    if (rc == CURLE_OK) publishHeaders();
    result = rc;
    finished = true;
    cv.notify_all();
  }

  Error curlError() const {
    std::string msg = errbuf[0] ? errbuf : curl_easy_strerror(result);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    if (msg.size() > 1 && std::isupper(static_cast<unsigned char>(msg[0])) &&
        !std::isupper(static_cast<unsigned char>(msg[1])))
      msg[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(msg[0])));
    return newError(msg);
  }

  // Ends the transfer and the worker; safe to call more than once.
  void close() {
    abort(Error());
    if (worker.joinable()) worker.join();
    stopHook();
    if (cancelCtx) cancelCtx();
  }
};

class CurlBody : public Body {
 public:
  explicit CurlBody(std::shared_ptr<Transfer> t) : t_(std::move(t)) {}
  ~CurlBody() override { t_->close(); }

  Result<size_t> read(char* out, size_t size) override {
    auto& t = *t_;
    std::unique_lock lock(t.mu);
    t.cv.wait(lock, [&] { return t.aborted || t.finished || t.bufferStart < t.buffer.size(); });
    if (t.aborted)
      return std::unexpected(transportError(t.method, t.url, t.abortReason ? t.abortReason : newError("body closed"), true));
    if (t.bufferStart < t.buffer.size()) {
      size_t n = std::min(size, t.buffer.size() - t.bufferStart);
      std::memcpy(out, t.buffer.data() + t.bufferStart, n);
      t.bufferStart += n;
      t.cv.notify_all();
      return n;
    }
    if (t.result != CURLE_OK) return std::unexpected(transportError(t.method, t.url, t.curlError(), true));
    return size_t{0};
  }

 private:
  std::shared_ptr<Transfer> t_;
};

}  // namespace

Result<Response> send(Request req) {
  globalInit();
  auto t = std::make_shared<Transfer>();
  t->method = req.method;
  t->url = req.url;
  std::tie(t->ctx, t->cancelCtx) =
      req.timeout.count() > 0 ? WithTimeout(req.ctx, req.timeout) : WithCancel(req.ctx);
  if (auto err = t->ctx.err()) {
    t->cancelCtx();
    return std::unexpected(transportError(req.method, req.url, err));
  }

  t->multi = curl_multi_init();
  t->easy = curl_easy_init();
  if (!t->multi || !t->easy) return std::unexpected(transportError(req.method, req.url, newError("curl: out of memory")));
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

  if (req.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (req.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    // POST through curl's own mode so that a 301/302/303 turns it into a GET,
    // as browsers and Go do; other methods are sent as they are.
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
    t->headerList = curl_slist_append(t->headerList, line.c_str());
  }
  t->headerList = curl_slist_append(t->headerList, "Expect:");
  if (!headerValue(req.headers, "Content-Type")) t->headerList = curl_slist_append(t->headerList, "Content-Type:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
  curl_multi_add_handle(t->multi, e);

  std::weak_ptr<Transfer> weak = t;
  t->worker = std::thread([t] { t->run(); });
  t->stopHook = t->ctx.onDone([weak] {
    if (auto s = weak.lock()) s->abort(s->ctx.err());
  });

  std::unique_lock lock(t->mu);
  t->cv.wait(lock, [&] { return t->aborted || t->headersDone || t->finished; });
  Error failure;
  if (t->aborted) failure = transportError(req.method, req.url, t->abortReason);
  else if (!t->headersDone) failure = transportError(req.method, req.url, t->curlError());
  if (failure) {
    lock.unlock();
    t->close();
    return std::unexpected(failure);
  }
  Response r;
  r.status = t->status;
  r.headers = t->headers;
  r.url = t->finalUrl.empty() ? req.url : t->finalUrl;
  lock.unlock();
  r.body = std::make_unique<CurlBody>(t);
  return r;
}

}  // namespace skid::http
