// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/browser/browser_shell.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <thread>

#include "base/tempdir.h"
#include "shell/dialog_answers.h"

namespace skid::shell {
namespace {

using namespace std::chrono_literals;

// A browser shell serving on a real loopback port for the life of the fixture.
class BrowserShell : public ::testing::Test {
 protected:
  void SetUp() override {
    Options opts;
    opts.assets = {
        {"index.html", "text/html; charset=utf-8", "<!doctype html><title>t</title>"},
        {"assets/app-1a2b.js", "text/javascript", "console.log(1)"},
        {"assets/font.woff2", "font/woff2", std::string_view("wO\0F2", 5)},
    };
    opts.call = [this](const std::string& method, const Json& args) -> Result<Json> {
      if (method == "Echo") return args;
      if (method == "Wait") {
        ++waiting_;
        release_.wait();
        return "released";
      }
      if (method == "Quit") {
        window_->quit();
        return "bye";
      }
      if (method == "Release") {
        releaser_.set_value();
        return nullptr;
      }
      return failure(errorf("unknown method %q", method));
    };
    std::promise<std::shared_ptr<Window>> started;
    auto window = started.get_future();
    opts.onStartup = [&started](std::shared_ptr<Window> w) { started.set_value(std::move(w)); };
    runner_ = std::thread([this, opts] {
      result_ = browser::run(opts, out_);
      returned_ = true;
    });
    ASSERT_EQ(window.wait_for(10s), std::future_status::ready);
    window_ = window.get();

    std::smatch m;
    line_ = out_.str();
    ASSERT_TRUE(std::regex_match(line_, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/#token=([0-9a-f]{32,})\n)")))
        << line_;
    port_ = std::stoi(m[1]);
    token_ = m[2];
  }

  void TearDown() override {
    try {
      releaser_.set_value();  // frees calls still waiting when a check failed
    } catch (const std::future_error&) {
    }
    if (window_) window_->quit();
    if (runner_.joinable()) runner_.join();
    EXPECT_FALSE(result_) << result_.text();
  }

  httplib::Client client() {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(10, 0);
    return c;
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  httplib::Result call(const std::string& body, const std::string& token) {
    return client().Post("/bridge/call", {{"X-Bridge-Token", token}}, body, "application/json");
  }

  std::ostringstream out_;
  std::thread runner_;
  Error result_;
  std::shared_ptr<Window> window_;
  std::string line_, token_;
  int port_ = 0;
  std::atomic<bool> returned_ = false;
  std::atomic<int> waiting_ = 0;  // calls inside "Wait"
  std::promise<void> releaser_;
  std::shared_future<void> release_ = releaser_.get_future().share();
};

TEST_F(BrowserShell, ServesThePageWithoutToken) {
  struct Case {
    std::string path;
    int status;
    std::string type, body;
  };
  const Case cases[] = {
      {"/", 200, "text/html; charset=utf-8", "<!doctype html><title>t</title>"},
      {"/index.html", 200, "text/html; charset=utf-8", "<!doctype html><title>t</title>"},
      {"/assets/app-1a2b.js", 200, "text/javascript", "console.log(1)"},
      {"/assets/font.woff2", 200, "font/woff2", std::string("wO\0F2", 5)},
      {"/assets/app-1a2bXjs", 404, "", ""},
      {"/nothing", 404, "", ""},
  };
  auto c = client();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    auto res = c.Get(k.path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, k.status);
    if (k.status != 200) continue;
    EXPECT_EQ(res->get_header_value("Content-Type"), k.type);
    EXPECT_EQ(res->body, k.body);
  }
}

TEST_F(BrowserShell, TokensDifferBetweenRuns) {
  std::ostringstream other;
  Options opts;
  std::promise<std::shared_ptr<Window>> started;
  opts.onStartup = [&started](std::shared_ptr<Window> w) { started.set_value(std::move(w)); };
  std::thread t([&] { (void)browser::run(opts, other); });
  auto w = started.get_future().get();
  w->quit();
  t.join();
  std::string second = other.str();
  EXPECT_NE(second.substr(second.find("#token=")), line_.substr(line_.find("#token=")));
}

// The page reads the enumerations (Platform) from its bridge in the browser
// as in the window: the document sets them before its own scripts run.
TEST(BrowserShellPage, CarriesTheEnumerations) {
  Options opts;
  opts.assets = {{"index.html", "text/html; charset=utf-8", "<!doctype html><html><head><title>t</title></head></html>"}};
  opts.enums = {{"Platform", {{"Windows", "windows"}, {"MacOS", "<macos>"}}}};
  std::promise<std::shared_ptr<Window>> started;
  opts.onStartup = [&started](std::shared_ptr<Window> w) { started.set_value(std::move(w)); };
  std::ostringstream out;
  std::thread t([&] { (void)browser::run(opts, out); });
  auto w = started.get_future().get();
  std::smatch m;
  std::string line = out.str();
  ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(127\.0\.0\.1:(\d+)/)")));
  httplib::Client c("127.0.0.1", std::stoi(m[1]));
  const std::string want =
      "<!doctype html><html><head><title>t</title><script src=\"/bridge/enums.js\"></script></head></html>";
  for (const char* path : {"/", "/index.html"}) {
    auto res = c.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->body, want) << path;
  }
  auto enums = c.Get("/bridge/enums.js");
  ASSERT_TRUE(enums);
  EXPECT_EQ(enums->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(enums->body,
            "Object.defineProperty(window,\"__skidBridge\",{value:Object.freeze({enums:"
            "{\"Platform\":{\"Windows\":\"windows\",\"MacOS\":\"\\u003cmacos\\u003e\"}}})});");
  w->quit();
  t.join();
}

TEST_F(BrowserShell, RefusesBridgeRequestsWithoutTheToken) {
  const std::string call = R"({"id":1,"method":"Echo","args":[]})";
  auto c = client();
  struct Case {
    const char* name;
    httplib::Result res;
  };
  Case cases[] = {
      {"call without token", c.Post("/bridge/call", call, "application/json")},
      {"call with empty token", this->call(call, "")},
      {"call with wrong token", this->call(call, std::string(token_.size(), '0'))},
      {"call with token prefix", this->call(call, token_.substr(0, token_.size() - 1))},
      {"call with token and more", this->call(call, token_ + "0")},
      {"call with token in query only", c.Post(("/bridge/call?token=" + token_).c_str(), call, "application/json")},
      {"events without token", c.Get("/bridge/events")},
      {"events with wrong token", c.Get("/bridge/events?token=" + std::string(token_.size(), 'f'))},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(k.res);
    EXPECT_EQ(k.res->status, 403);
    EXPECT_EQ(k.res->body.find("result"), std::string::npos);
  }
}

// The answer to a request whose headers are sent but whose body never comes:
// a shell that waits for the body before it looks at the token gives none.
// A plain socket connected to the shell, or INVALID_SOCKET.
socket_t connectTo(int port) {
  socket_t s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return s;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<unsigned short>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    httplib::detail::close_socket(s);
    return INVALID_SOCKET;
  }
  return s;
}

std::string answerToHeadersAlone(int port, const std::string& head) {
  socket_t s = connectTo(port);
  if (s == INVALID_SOCKET) return "no connection";
  std::string got;
  if (::send(s, head.data(), static_cast<int>(head.size()), 0) == static_cast<int>(head.size())) {
    char buf[4096];
    // Up to the end of the answer's headers is enough.
    while (got.find("\r\n\r\n") == std::string::npos) {
      auto n = ::recv(s, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
  }
  httplib::detail::close_socket(s);
  return got.substr(0, got.find("\r\n"));
}

TEST_F(BrowserShell, LooksAtTokenAndSizeBeforeTheBody) {
  struct Case {
    const char* what;
    std::string headers;
    std::string status;
  } cases[] = {
      {"400 MB without a token", "Content-Length: 400000000\r\n", "HTTP/1.1 403 Forbidden"},
      {"400 MB with a wrong token", "Content-Length: 400000000\r\nX-Bridge-Token: " + std::string(token_.size(), '0') + "\r\n",
       "HTTP/1.1 403 Forbidden"},
      {"over 1 MiB with the token", "Content-Length: 1048577\r\nX-Bridge-Token: " + token_ + "\r\n",
       "HTTP/1.1 413 Payload Too Large"},
      // A client that waits to be asked for its body is asked only when the
      // request would pass.
      {"asking to continue without a token", "Content-Length: 10\r\nExpect: 100-continue\r\n", "HTTP/1.1 403 Forbidden"},
      {"asking to continue over 1 MiB", "Content-Length: 1048577\r\nExpect: 100-continue\r\nX-Bridge-Token: " + token_ + "\r\n",
       "HTTP/1.1 413 Payload Too Large"},
      {"asking to continue with the token", "Content-Length: 10\r\nExpect: 100-continue\r\nX-Bridge-Token: " + token_ + "\r\n",
       "HTTP/1.1 100 Continue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(answerToHeadersAlone(port_, "POST /bridge/call HTTP/1.1\r\nHost: " + host() +
                                              "\r\nContent-Type: application/json\r\n" + c.headers + "\r\n"),
              c.status);
  }
  // A call of exactly the largest size is still taken.
  std::string call = R"({"id":1,"method":"Echo","args":[")";
  const std::string text((1 << 20) - call.size() - 3, 'x');
  call += text + "\"]}";
  ASSERT_EQ(call.size(), 1u << 20);
  auto res = this->call(call, token_);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(Json::parse(res->body).at("result").at(0), text);
}

// Sends `bytes` on a fresh connection (from a thread of its own, so a server
// that stops reading can't stall the test) and gives everything the server
// answers until it closes the connection.
std::string exchange(int port, const std::string& bytes) {
  socket_t s = connectTo(port);
  if (s == INVALID_SOCKET) return "no connection";
  timeval wait{10, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
  std::thread sender([s, &bytes] {
    for (size_t at = 0; at < bytes.size();) {
      auto n = ::send(s, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return;
      at += static_cast<size_t>(n);
    }
    ::shutdown(s, SHUT_WR);
  });
  std::string got;
  char buf[65536];
  for (ssize_t n; (n = ::recv(s, buf, sizeof buf, 0)) > 0;) got.append(buf, static_cast<size_t>(n));
  ::shutdown(s, SHUT_RDWR);  // ends a sender the server no longer reads from
  sender.join();
  httplib::detail::close_socket(s);
  return got;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A refused request's body is never read: not into memory, and not as
// further requests on the same connection. Each body here is made of whole
// requests, which a server that went on reading would answer too.
TEST_F(BrowserShell, ARefusedRequestClosesItsConnection) {
  const std::string request = "GET / HTTP/1.1\r\nHost: " + host() + "\r\n\r\n";
  std::string requests;
  while (requests.size() < (1 << 20) + 4096) requests += request;
  std::ostringstream size;
  size << std::hex << requests.size();
  const std::string chunked = "Transfer-Encoding: chunked\r\n\r\n" + size.str() + "\r\n" + requests + "\r\n0\r\n\r\n";
  const std::string sized = "Content-Length: 200000000\r\n\r\n" + requests;
  struct Case {
    const char* what;
    std::string bytes;
    std::string status;
  } cases[] = {
      {"a call without a token", "POST /bridge/call HTTP/1.1\r\nHost: " + host() + "\r\n" + sized,
       "HTTP/1.1 403 Forbidden"},
      {"a call from a foreign host", "POST /bridge/call HTTP/1.1\r\nHost: evil.example\r\nX-Bridge-Token: " + token_ +
                                         "\r\n" + sized,
       "HTTP/1.1 403 Forbidden"},
      {"a body sent to the page", "POST / HTTP/1.1\r\nHost: " + host() + "\r\n" + chunked, "HTTP/1.1 403 Forbidden"},
      {"a chunked call over 1 MiB",
       "POST /bridge/call HTTP/1.1\r\nHost: " + host() + "\r\nX-Bridge-Token: " + token_ + "\r\n" + chunked,
       "HTTP/1.1 413 Payload Too Large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string got = exchange(port_, c.bytes);
    EXPECT_EQ(got.substr(0, got.find("\r\n")), c.status);
    EXPECT_EQ(count(got, "HTTP/1.1 "), 1u) << "answers on one connection";
    EXPECT_NE(got.find("Connection: close\r\n"), std::string::npos);
    EXPECT_EQ(got.find("Keep-Alive"), std::string::npos);
  }
  // A call with the token still gets its answer on a connection of its own.
  auto res = call(R"({"id":1,"method":"Echo","args":[]})", token_);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(BrowserShell, RefusesForeignHost) {
  const std::string port = std::to_string(port_);
  auto c = client();
  for (const std::string& foreign : std::vector<std::string>{"localhost:" + port, "evil.example:" + port, "127.0.0.1",
                              "127.0.0.1:" + port + "0", "127.0.0.1:" + port + ".evil.example", ""}) {
    SCOPED_TRACE(foreign);
    auto page = c.Get("/", {{"Host", foreign}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 403);
    // Even with the right token: a rebound name must not reach the bridge.
    auto res = c.Post("/bridge/call", {{"Host", foreign}, {"X-Bridge-Token", token_}},
                      R"({"id":1,"method":"Echo","args":[]})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
  }
  auto own = c.Get("/", {{"Host", host()}});
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 200);
}

TEST_F(BrowserShell, CallRoundTrip) {
  auto res = call(R"({"id":7,"method":"Echo","args":[1,"x"]})", token_);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(Json::parse(res->body), Json::parse(R"({"id":7,"result":[1,"x"]})"));

  res = call(R"({"id":8,"method":"Nope","args":[]})", token_);
  ASSERT_TRUE(res);
  EXPECT_EQ(Json::parse(res->body), (Json{{"id", 8}, {"error", "unknown method \"Nope\""}}));

  res = call("{not json", token_);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_TRUE(Json::parse(res->body)["error"].is_string());
}

// Calls that wait (a sign-in waits minutes) and open event streams must not
// hold up other calls, however many there are.
TEST_F(BrowserShell, LongCallsDoNotStarveOthers) {
  std::vector<std::future<std::string>> waiting;
  // One call at a time reaches its handler before the next is sent: the
  // library listens with a backlog of 5, and a burst of connections beyond it
  // can stall in the kernel for longer than the client's read timeout.
  for (int i = 0; i < 12; ++i) {
    waiting.push_back(std::async(std::launch::async, [this, i] {
      auto res = call(R"({"id":)" + std::to_string(i) + R"(,"method":"Wait","args":[]})", token_);
      return res ? res->body : "no answer: " + httplib::to_string(res.error());
    }));
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (waiting_ < i + 1 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
    ASSERT_EQ(waiting_, i + 1) << "call " << i << " never reached its handler";
  }
  std::atomic<bool> stop = false;
  std::vector<std::future<void>> streams;
  for (int i = 0; i < 4; ++i)
    streams.push_back(std::async(std::launch::async, [this, &stop] {
      client().Get("/bridge/events?token=" + token_, [&](const char*, size_t) { return !stop.load(); });
    }));
  std::this_thread::sleep_for(300ms);

  auto res = call(R"({"id":99,"method":"Release","args":[]})", token_);
  EXPECT_TRUE(res);
  if (res) EXPECT_EQ(Json::parse(res->body), Json::parse(R"({"id":99,"result":null})"));
  else releaser_.set_value();
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(waiting[i].wait_for(10s), std::future_status::ready);
    const std::string got = waiting[i].get();
    EXPECT_EQ(Json::parse(got, nullptr, false), (Json{{"id", i}, {"result", "released"}})) << got;
  }
  stop = true;
  // A stream notices the stop when its next message arrives.
  for (auto& s : streams)
    while (s.wait_for(20ms) != std::future_status::ready) window_->emit("wake", nullptr);
}

TEST_F(BrowserShell, EventsReachEveryListener) {
  auto listen = [this] {
    return std::async(std::launch::async, [this] {
      std::string got;
      client().Get("/bridge/events?token=" + token_, [&](const char* data, size_t n) {
        got.append(data, n);
        return got.find("\n\n", got.find("data: ")) == std::string::npos;
      });
      return got;
    });
  };
  auto first = listen(), second = listen();
  // Keep sending until both streams are open and have taken one.
  while (first.wait_for(50ms) != std::future_status::ready || second.wait_for(0s) != std::future_status::ready)
    window_->emit("progress", Json::array({0.5, "label"}));
  for (auto* f : {&first, &second}) {
    std::string got = f->get();
    auto at = got.find("data: ");
    ASSERT_NE(at, std::string::npos) << got;
    EXPECT_EQ(got.substr(at), "data: {\"event\":\"progress\",\"data\":[0.5,\"label\"]}\n\n");
  }
}

// The page's stream connects some time after it loads; what was sent before
// waits for it instead of being lost.
TEST_F(BrowserShell, EventsBeforeTheFirstListenerWait) {
  window_->emit("launch-link", nullptr);
  window_->emit("progress", Json::array({1, "done"}));
  std::string got;
  client().Get("/bridge/events?token=" + token_, [&](const char* data, size_t n) {
    got.append(data, n);
    return got.find("done") == std::string::npos;
  });
  EXPECT_EQ(got,
            "data: {\"event\":\"launch-link\",\"data\":[]}\n\n"
            "data: {\"event\":\"progress\",\"data\":[1,\"done\"]}\n\n");
}

// The launcher's self-update quits from a bound call: the call still gets
// its answer, open streams end, and run returns.
TEST_F(BrowserShell, QuitFromACallEndsRun) {
  auto stream = std::async(std::launch::async, [this] {
    return static_cast<bool>(client().Get("/bridge/events?token=" + token_, [](const char*, size_t) { return true; }));
  });
  auto res = call(R"({"id":1,"method":"Quit","args":[]})", token_);
  ASSERT_TRUE(res);
  EXPECT_EQ(Json::parse(res->body), Json::parse(R"({"id":1,"result":"bye"})"));
  for (int i = 0; i < 100 && !returned_; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(returned_) << "run still serves after quit";
  EXPECT_EQ(stream.wait_for(5s), std::future_status::ready);
  auto after = client().Get("/");
  EXPECT_FALSE(after) << "still answering after quit";
}

TEST_F(BrowserShell, DialogsFailWithAnError) {
  auto folder = window_->chooseFolder("Pick");
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().text(), "dialogs aren't available in the browser shell");
  EXPECT_FALSE(window_->chooseFile("Pick", "Disc images", "*.iso"));
}

// With scripted answers (tests of the whole launcher) the dialogs take them.
TEST(BrowserShellDialogs, TakeTheScriptedAnswers) {
  auto dir = TempDir::make("", "skid-answers-*");
  ASSERT_TRUE(dir) << dir.error().text();
  const auto file = dir->path() / "answers";
  std::ofstream(file) << "/games/Skid\n\n";

  Options opts;
  opts.dialogAnswers = DialogAnswers::from(file.string());
  std::promise<std::shared_ptr<Window>> started;
  opts.onStartup = [&started](std::shared_ptr<Window> w) { started.set_value(std::move(w)); };
  std::ostringstream out;
  std::thread runner([&] { (void)browser::run(opts, out); });
  auto window = started.get_future().get();

  auto folder = window->chooseFolder("Choose your Skid folder");
  auto cancelled = window->chooseFile("Choose Skid.iso", "Disc image (*.iso)", "*.iso");
  auto none = window->chooseFolder("One too many");
  window->quit();
  runner.join();

  ASSERT_TRUE(folder) << folder.error().text();
  EXPECT_EQ(*folder, "/games/Skid");
  ASSERT_TRUE(cancelled) << cancelled.error().text();
  EXPECT_EQ(*cancelled, "");
  EXPECT_FALSE(none);
}

// Standing in for a window, the shell uses the system's own dialogs when
// it is given them, and ends by itself once no page has been there a while.
TEST(BrowserShellExtras, SystemDialogsAndTheEndWithoutAPage) {
  Options opts;
  std::promise<std::shared_ptr<Window>> started;
  opts.onStartup = [&started](std::shared_ptr<Window> w) { started.set_value(std::move(w)); };
  browser::Extras extras;
  std::vector<std::string> asked;
  extras.chooseFolder = [&](const std::string& title) -> Result<std::string> {
    asked.push_back(title);
    return "C:\\Games\\Skid";
  };
  extras.chooseFile = [&](const std::string& title, const std::string& name, const std::string& pattern) -> Result<std::string> {
    asked.push_back(title + "|" + name + "|" + pattern);
    return "";
  };
  extras.endWhenUnwatched = 1500ms;
  std::ostringstream out;
  std::promise<Error> ended;
  auto result = ended.get_future();
  std::thread runner([&] { ended.set_value(browser::run(opts, out, extras)); });
  auto window = started.get_future().get();
  EXPECT_EQ(window->chooseFolder("Choose your Skid folder"), "C:\\Games\\Skid");
  EXPECT_EQ(window->chooseFile("Choose Skid.iso", "Disc image", "*.iso"), "");
  EXPECT_EQ(asked, (std::vector<std::string>{"Choose your Skid folder", "Choose Skid.iso|Disc image|*.iso"}));

  // A page's event stream keeps it serving past the limit; once it goes,
  // the shell ends on its own.
  std::smatch m;
  std::string line = out.str();
  ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(127\.0\.0\.1:(\d+)/#token=([0-9a-f]+))"))) << line;
  httplib::Client c("127.0.0.1", std::stoi(m[1]));
  c.set_read_timeout(60, 0);
  std::atomic<bool> stop = false;
  std::thread page([&] {
    c.Get("/bridge/events?token=" + m[2].str(), [&](const char*, size_t) { return !stop.load(); });
  });
  EXPECT_EQ(result.wait_for(3s), std::future_status::timeout) << "ended while a page watched";
  stop = true;
  window->emit("wake", nullptr);  // the stream's next write sees the page gone
  ASSERT_EQ(result.wait_for(30s), std::future_status::ready) << "still serving with no page";
  EXPECT_FALSE(result.get());
  runner.join();
  page.join();
}

// While the player still has the page's address to open by hand (the
// system browser couldn't be opened), no page yet is no reason to end.
TEST(BrowserShellExtras, HeldOpenItWaitsForTheFirstPage) {
  Options opts;
  browser::Extras extras;
  extras.endWhenUnwatched = 500ms;
  extras.holdOpen = std::make_shared<std::atomic<bool>>(true);
  std::ostringstream out;
  std::promise<Error> ended;
  auto result = ended.get_future();
  std::thread runner([&] { ended.set_value(browser::run(opts, out, extras)); });
  EXPECT_EQ(result.wait_for(2s), std::future_status::timeout) << "ended while held open";
  *extras.holdOpen = false;
  ASSERT_EQ(result.wait_for(30s), std::future_status::ready) << "still serving, no longer held, with no page";
  EXPECT_FALSE(result.get());
  runner.join();
}

}  // namespace
}  // namespace skid::shell
