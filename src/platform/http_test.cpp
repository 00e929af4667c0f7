// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/scoped_env.h"
#include "platform/http.h"
#include "platform/loopback_server.h"
#include "base/error_test_support.h"

namespace skid::http {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// 16 MiB, sixteen times the 1 MiB that Transfer buffers ahead of its reader, so a transfer can't
// simply sit in the buffer whole.
constexpr size_t kLarge = 16u << 20;
// The period of 23 divides neither 64 KiB nor 1000, so a lost or repeated block shifts the
// letters: position 0 is 'a', position 65536 is 'j' (65536 % 23 is 9).
char patternAt(size_t i) { return static_cast<char>('a' + i % 23); }

// A real server on 127.0.0.1 and a port the system picks.
class HttpClient : public ::testing::Test {
 protected:
  // Declared before server, which refers to its member; the reference needs it constructed first.
  LoopbackServer loopback;
  httplib::Server& server = loopback.server;
  int port = 0;
  // Ends the waiting loops of the handlers. Atomic because handlers run on the server's threads
  // while the test's thread sets it.
  std::atomic<bool> stopping{false};
  std::atomic<bool> gate{false};  // releases the second half of /gated

  void SetUp() override {
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.status = 201;
      res.set_header("X-Skid", "yes");
      res.set_content("hi there", "text/plain");
    });
    // Joins method, two headers and body with "|", so one string comparison shows everything that
    // reached the server.
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.method + "|" + req.get_header_value("Authorization") + "|" +
                          req.get_header_value("Content-Type") + "|" + req.body,
                      "text/plain");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("{\"message\":\"no such thing\"}", "application/json");
    });
    server.Get("/large", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kLarge, "application/octet-stream",
                               [](size_t offset, size_t length, httplib::DataSink& sink) {
                                 // httplib calls the provider again with a growing offset until
                                 // the promised length is sent, so a call may hand over less than
                                 // length; here at most 64 KiB.
                                 std::string chunk(std::min<size_t>(length, 64 * 1024), '\0');
                                 for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = patternAt(offset + i);
                                 return sink.write(chunk.data(), chunk.size());
                               });
    });
    // Half the body, then the rest only once the test has read the first
    // half: an answer must reach the caller before the server has sent it all.
    server.Get("/gated", [this](const httplib::Request&, httplib::Response& res) {
      // The promised length is 22: 11 bytes for "first-half;" and 11 for "second-half". The second
      // call therefore comes with offset 11 and waits at the gate.
      res.set_content_provider(22, "text/plain", [this](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) return sink.write("first-half;", 11);
        while (!gate && !stopping) std::this_thread::sleep_for(5ms);
        return sink.write("second-half", 11);
      });
    });
    // Headers and a little body, then silence until the server stops.
    server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      // Promises 1000 bytes but sends 5, so the client knows the body is unfinished and has to go
      // on waiting.
      res.set_content_provider(1000, "text/plain", [this](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) return sink.write("begin", 5);
        while (!stopping) std::this_thread::sleep_for(5ms);
        // Returning false gives up the answer, which lets the server's thread leave the handler
        // once the test is over.
        return false;
      });
    });
    server.Get("/slow-headers", [this](const httplib::Request&, httplib::Response& res) {
      // 400 waits of 5 ms take at least 2 seconds, longer than the 1500 ms within which
      // OverallTimeLimit expects its error. The stop flag cuts the wait short at teardown.
      for (int i = 0; i < 400 && !stopping; ++i) std::this_thread::sleep_for(5ms);
      res.set_content("late", "text/plain");
    });
    server.Get(R"(/r/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // Counts down by one per redirect: /r/2 leads to /r/1, then /r/0, which answers. The number
      // in the path is thus the number of redirects followed.
      int n = std::stoi(req.matches[1]);
      if (n == 0) return res.set_content("arrived", "text/plain");
      res.set_redirect("/r/" + std::to_string(n - 1), 302);
    });
    // Status 303 asks for the new address to be fetched with GET, whatever method was used before;
    // /method then reports what arrived.
    server.Post("/see-other", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/method", 303); });
    server.Get("/method", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.method, "text/plain");
    });
    // Playing a proxy: a request for another host comes in absolute form
    // (WinHTTP names the default port too).
    server.Get(R"(http://skid\.test(:80)?(/.*))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("proxied " + std::string(req.matches[2]), "text/plain");
    });
    server.Get("/hop", [](const httplib::Request& req, httplib::Response& res) {
      // The target comes from the test, which can so send the client to any origin.
      res.set_redirect(req.get_param_value("to"), 302);
    });
    server.Get("/credentials", [](const httplib::Request& req, httplib::Response& res) {
      // The separator is sent even when both headers are absent, so "|" alone means neither
      // credential arrived.
      res.set_content(req.get_header_value("Authorization") + "|" + req.get_header_value("Cookie"), "text/plain");
    });
    // One request per connection: a client's idle pooled connection would
    // otherwise hold up the server's stop for its keep-alive time.
    server.set_keep_alive_max_count(1);
    port = loopback.start();
    // A fatal failure in SetUp keeps the test body from running against port 0.
    ASSERT_GT(port, 0);
  }

  void TearDown() override {
    // Must come before the stop: the handlers of /gated and /stall loop until they see this flag,
    // and would otherwise keep their server threads busy.
    stopping = true;
    loopback.stop();
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  // By default neither the Context nor a time limit ends the request; tests that could hang pass
  // one of them.
  Result<Response> get(const std::string& path, Context ctx = Context(), std::chrono::milliseconds limit = 0ms) {
    Request r;
    r.url = url(path);
    r.ctx = ctx;
    r.timeout = limit;
    return send(std::move(r));
  }
};

TEST_F(HttpClient, StatusHeadersAndBody) {
  auto res = get("/hello");
  ASSERT_THAT(res, IsOk());
  EXPECT_EQ(res->status, 201);
  // Sent as X-Skid and asked for in lower case, which covers the case-blind match of
  // headerValue().
  EXPECT_EQ(res->header("x-skid"), "yes");
  EXPECT_EQ(res->header("Content-Type"), "text/plain");
  EXPECT_EQ(res->header("X-Absent"), std::nullopt);
  EXPECT_EQ(res->readAll(), "hi there");

  auto missing = get("/missing");
  ASSERT_TRUE(missing.has_value()) << "an HTTP error status is an answer, not a failure";
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->readAll(), "{\"message\":\"no such thing\"}");
}

TEST_F(HttpClient, SendsMethodHeadersAndBody) {
  Request r;
  r.method = "POST";
  r.url = url("/echo");
  r.headers = {{"Authorization", "Bearer abc"}, {"Content-Type", "application/json"}};
  r.body = "{\"game_account_id\":7}" + std::string(5000, ' ');  // long enough for curl's 100-continue
  // Passes a copy, not a move, because r.body is needed again for the expected text below.
  auto res = send(r);
  ASSERT_THAT(res, IsOk());
  EXPECT_EQ(res->readAll(), "POST|Bearer abc|application/json|" + r.body);
}

TEST_F(HttpClient, StreamsALargeBody) {
  // Into the caller's buffer, as swapped-out chunks, and the two mixed (a
  // chunk after a partial read starts where the read stopped).
  enum Way { Read, Chunks, Mixed };
  for (Way way : {Read, Chunks, Mixed}) {
    SCOPED_TRACE(way);
    auto res = get("/large");
    ASSERT_THAT(res, IsOk());
    size_t total = 0;
    bool intact = true;
    std::string chunk;
    char buf[1000];
    for (int i = 0;; ++i) {
      // In Mixed, even rounds read up to 1000 bytes into buf and odd rounds take a chunk, so
      // chunks begin at offsets inside what the transfer has buffered.
      bool chunked = way == Chunks || (way == Mixed && i % 2 == 1);
      auto n = chunked ? res->readChunk(chunk) : res->read(buf, sizeof buf);
      ASSERT_THAT(n, IsOk());
      if (*n == 0) break;
      const char* got = chunked ? chunk.data() : buf;
      if (chunked) {
        EXPECT_EQ(chunk.size(), *n);
      }
      // total + k is the byte's position in the whole body. The results are folded into one flag
      // because an expectation per byte would mean some 16 million of them.
      for (size_t k = 0; k < *n; ++k) intact = intact && got[k] == patternAt(total + k);
      total += *n;
    }
    EXPECT_EQ(total, kLarge);
    EXPECT_TRUE(intact);
  }
}

TEST_F(HttpClient, BodyArrivesBeforeTheServerHasSentItAll) {
  // A client that collected the whole body first would wait forever, as the gate opens only after
  // the first half is read. The 20-second limit turns that into a failure.
  auto res = get("/gated", Context(), 20000ms);
  ASSERT_THAT(res, IsOk());
  std::string got;
  char buf[64];
  // A read may return fewer bytes than asked for, so this repeats until all 11 are in. It can't
  // run into the second half, which the gate still holds back.
  while (got.size() < 11) {
    auto n = res->read(buf, sizeof buf);
    ASSERT_TRUE(n.has_value() && *n > 0);
    got.append(buf, *n);
  }
  gate = true;
  auto rest = res->readAll();
  ASSERT_THAT(rest, IsOk());
  EXPECT_EQ(got + *rest, "first-half;second-half");
}

TEST_F(HttpClient, OverallTimeLimit) {
  // Before the headers, and in the middle of the body.
  auto t0 = Clock::now();
  // The limit passes while send() is still waiting for headers, so the error comes from the
  // request itself and there is no Response.
  auto early = get("/slow-headers", Context(), 300ms);
  ASSERT_FALSE(early.has_value());
  EXPECT_THAT(early, ErrorIs(ErrDeadlineExceeded));
  EXPECT_TRUE(isTransportError(early.error()));
  EXPECT_LT(Clock::now() - t0, 1500ms);

  t0 = Clock::now();
  // Here the headers arrive at once and get() succeeds. The same 300 ms go on counting, and it is
  // readAll() that meets the limit.
  auto res = get("/stall", Context(), 300ms);
  ASSERT_THAT(res, IsOk());
  auto body = res->readAll();
  ASSERT_FALSE(body.has_value());
  EXPECT_THAT(body, ErrorIs(ErrDeadlineExceeded));
  EXPECT_LT(Clock::now() - t0, 1500ms);
}

TEST_F(HttpClient, CancelMidBodyReturnsPromptly) {
  // No time limit is given, so only the cancel below can end the wait for the silent server.
  auto [ctx, cancel] = WithCancel(Context());
  auto res = get("/stall", ctx);
  ASSERT_THAT(res, IsOk());
  char buf[16];
  auto n = res->read(buf, sizeof buf);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(std::string(buf, *n), "begin");

  // Cancelling takes a second thread because readAll() blocks this one. The 100 ms give it time to
  // be waiting already when the cancel comes.
  std::thread canceller([cancel = cancel] {
    std::this_thread::sleep_for(100ms);
    cancel();
  });
  auto t0 = Clock::now();
  auto rest = res->readAll();
  // Taken before the join, so it measures the read alone. It includes the canceller's 100 ms, well
  // inside the one second allowed.
  auto waited = Clock::now() - t0;
  // Joined ahead of the assertions: a failing ASSERT returns from the test, and destroying a
  // thread that is still joinable ends the program.
  canceller.join();
  ASSERT_FALSE(rest.has_value());
  EXPECT_THAT(rest, ErrorIs(ErrCanceled));
  EXPECT_LT(waited, 1000ms);

  // A Context that has already ended sends nothing.
  auto again = get("/hello", ctx);
  ASSERT_FALSE(again.has_value());
  EXPECT_TRUE(isCanceled(again.error()));
}

TEST_F(HttpClient, RefusedConnectionNamesTheAddress) {
  // A port that was just free: nothing listens there.
  int freePort = 0;
  {
    LoopbackServer probe;
    // Starting and stopping a server yields a port number that the system considered free a moment
    // ago.
    freePort = probe.start();
    probe.stop();
  }
  const std::string addr = "http://127.0.0.1:" + std::to_string(freePort) + "/api/launcher/session";
  Request r;
  r.url = addr;
  auto res = send(r);
  ASSERT_FALSE(res.has_value());
  EXPECT_TRUE(isTransportError(res.error()));
  // A refused connection must not look like a cancellation or a timeout to callers that tell them
  // apart.
  EXPECT_FALSE(isCanceled(res.error()) || isDeadline(res.error()));
  // The default method "GET" appears as "Get" because TransportError::text() changes its case.
  // Only the start is compared, since the reason after it is the platform's wording.
  EXPECT_THAT(res, ErrorIs(::testing::StartsWith("Get \"" + addr + "\": ")));
}

TEST_F(HttpClient, FollowsRedirects) {
  // Ten redirects are the most a request follows, so /r/10 just arrives and /r/11 below is one too
  // many.
  auto res = get("/r/10");
  ASSERT_THAT(res, IsOk());
  EXPECT_EQ(res->status, 200);
  // The Response carries the address that finally answered, not the one asked for.
  EXPECT_EQ(res->url, url("/r/0"));
  EXPECT_EQ(res->readAll(), "arrived");

  auto tooMany = get("/r/11");
  ASSERT_FALSE(tooMany.has_value());
  EXPECT_TRUE(isTransportError(tooMany.error()));

  Request post;
  post.method = "POST";
  post.url = url("/see-other");
  post.body = "x";
  auto seeOther = send(post);
  ASSERT_THAT(seeOther, IsOk());
  // The POST turned into a GET on its way through the 303.
  EXPECT_EQ(seeOther->readAll(), "GET");
}

// A proxy only when the standard variables name one (never the system's own
// settings), and never for the loopback address. The fixture's server plays
// the proxy; skid.test is never looked up.
TEST_F(HttpClient, ProxyOnlyFromTheEnvironment) {
  testenv::ScopedEnv env;
  // Clears both spellings first, so that a proxy configured on the machine running the tests can't
  // change the outcome.
  for (const char* n : {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy", "NO_PROXY", "no_proxy"})
    env.set(n, std::nullopt);
  const std::string proxy = "http://127.0.0.1:" + std::to_string(port);
  struct Case {
    const char* what;
    // The cases set both spellings because libcurl reads only the lower-case http_proxy for http
    // addresses.
    std::vector<std::pair<const char*, std::string>> vars;
    std::string url, want;
  } cases[] = {
      {"no variables: direct", {}, url("/hello"), "hi there"},
      {"HTTP_PROXY for an http address", {{"HTTP_PROXY", proxy}, {"http_proxy", proxy}}, "http://skid.test/a?b=1",
       "proxied /a"},
      {"a proxy without a scheme", {{"HTTP_PROXY", proxy.substr(7)}, {"http_proxy", proxy.substr(7)}},
       "http://skid.test/c", "proxied /c"},
      {"the loopback address is never proxied", {{"HTTP_PROXY", proxy}, {"http_proxy", proxy}}, url("/hello"),
       "hi there"},
      {"NO_PROXY for another host", {{"HTTP_PROXY", proxy}, {"http_proxy", proxy}, {"NO_PROXY", "other.test"}},
       "http://skid.test/d", "proxied /d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, value] : c.vars) testenv::setEnv(name, value);
    Request r;
    r.url = c.url;
    r.timeout = 10000ms;
    auto res = send(r);
    // Unset before the assertions and before the next case, so no case sees the variables of
    // another. The answer has begun by then, so the proxy has already been chosen.
    for (const auto& [name, value] : c.vars) testenv::setEnv(name, std::nullopt);
    ASSERT_THAT(res, IsOk());
    auto body = res->readAll();
    ASSERT_THAT(body, IsOk());
    EXPECT_EQ(*body, c.want);
  }
}

// The session token and any cookie go only to the origin they were given
// for: a redirect to another host name or port leaves them behind, even when
// the name leads to the same machine.
TEST_F(HttpClient, CredentialsStayWithTheirOrigin) {
  // A second server on the same machine: only the port differs, which is enough to make it another
  // origin.
  LoopbackServer otherServer;
  httplib::Server& other = otherServer.server;
  other.Get("/credentials", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.get_header_value("Authorization") + "|" + req.get_header_value("Cookie"), "text/plain");
  });
  other.set_keep_alive_max_count(1);
  const int otherPort = otherServer.start();
  ASSERT_GT(otherPort, 0);
  struct Case {
    const char* what;
    std::string to;
    std::string want;
  } cases[] = {
      {"same origin", url("/credentials"), "Bearer tok|session=1"},
      {"same origin, relative", "/credentials", "Bearer tok|session=1"},
      {"another host name", "http://localhost:" + std::to_string(port) + "/credentials", "|"},
      {"another port", "http://127.0.0.1:" + std::to_string(otherPort) + "/credentials", "|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Request r;
    // The target is encoded because it is an address inside a query parameter; /hop gets it back
    // decoded as one value.
    r.url = url("/hop?to=" + httplib::detail::encode_query_param(c.to));
    r.headers = {{"Authorization", "Bearer tok"}, {"Cookie", "session=1"}, {"Accept", "text/plain"}};
    auto res = send(r);
    ASSERT_THAT(res, IsOk());
    EXPECT_EQ(res->readAll(), c.want);
  }
}

// A server that keeps connections open and answers with the client's port,
// which tells one connection from another.
class HttpConnections : public ::testing::Test {
 protected:
  LoopbackServer loopback;
  httplib::Server& server = loopback.server;
  int port = 0;

  void SetUp() override {
    server.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
      // The client's port as the server sees it. It stays the same for as long as a connection is
      // reused, and a connection open beside it has another.
      res.set_content(std::to_string(req.remote_port), "text/plain");
    });
    server.Get("/large", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kLarge, "application/octet-stream",
                               [](size_t, size_t length, httplib::DataSink& sink) {
                                 std::string chunk(std::min<size_t>(length, 64 * 1024), 'x');
                                 return sink.write(chunk.data(), chunk.size());
                               });
    });
    // Sends small answers at once instead of letting TCP hold them back to gather more data, which
    // matters on connections that stay open.
    server.set_tcp_nodelay(true);
    // The server's stop waits for idle connections this long.
    server.set_keep_alive_timeout(1);
    port = loopback.start();
    ASSERT_GT(port, 0);
  }
  void TearDown() override { loopback.stop(); }

  Result<std::string> get(const std::string& path) {
    Request r;
    r.url = "http://127.0.0.1:" + std::to_string(port) + path;
    auto res = send(std::move(r));
    if (!res) return failure(res.error());
    // Reads to the end of the body. An answer abandoned halfway would cost the connection, and the
    // reuse test depends on keeping it.
    return res->readAll();
  }
};

TEST_F(HttpConnections, RequestsInARowShareOneConnection) {
  auto first = get("/port");
  ASSERT_THAT(first, IsOk());
  for (int i = 0; i < 3; ++i) {
    auto next = get("/port");
    ASSERT_THAT(next, IsOk());
    // Equal ports mean the same connection; a client that connected anew for each request would
    // normally show a different port.
    EXPECT_EQ(*next, *first) << "the connection was kept for reuse";
  }

  // An answer left unread closes its connection; the next request still works.
  {
    Request r;
    r.url = "http://127.0.0.1:" + std::to_string(port) + "/large";
    auto res = send(std::move(r));
    ASSERT_THAT(res, IsOk());
    // Takes at most 100 bytes of 16 MiB. Leaving the block destroys the Response with its body,
    // which ends the transfer while most of it is outstanding.
    char buf[100];
    ASSERT_TRUE(res->read(buf, sizeof buf).has_value());
  }
  // The port isn't compared with the first one, since a new connection is expected here; only
  // success counts.
  auto after = get("/port");
  ASSERT_THAT(after, IsOk());
}

TEST_F(HttpConnections, RequestsOnManyThreadsAtOnce) {
  // Atomic because eight threads add to it.
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        auto res = get("/port");
        // Threads count successes rather than assert, as a fatal assertion would only leave the
        // lambda and not the test.
        if (res && !res->empty()) ++good;
      }
    });
  // All threads must end before the count is read: 8 threads with 10 requests each make 80.
  for (auto& t : threads) t.join();
  EXPECT_EQ(good, 80);
}

}  // namespace
}  // namespace skid::http
