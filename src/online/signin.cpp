#include "online/signin.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <httplib.h>

#include "base/defer.h"
#include "base/hash.h"
#include "online/client.h"
#include "online/decode.h"
#include "online/signin_internal.h"

namespace skid::online {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------
// Random texts and the PKCE challenge.

// Hand-written: neither libgcrypt nor the standard library has base64, and
// this is all of it.
std::string base64URL(std::string_view bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  size_t i = 0;
  auto at = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned n = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    for (int shift : {18, 12, 6, 0}) out += alphabet[(n >> shift) & 63];
  }
  if (size_t rest = bytes.size() - i) {
    unsigned n = at(i) << 16 | (rest == 2 ? at(i + 1) << 8 : 0);
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    if (rest == 2) out += alphabet[(n >> 6) & 63];
  }
  return out;
}

std::string random() { return base64URL(randomBytes(32)); }

std::string challenge(const std::string& verifier) {
  auto digest = Digest::sha256();
  digest.update(verifier);
  const std::string hex = digest.hex();
  std::string raw;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) raw += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return base64URL(raw);
}

namespace {

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

// Standard query escaping: unreserved characters as they are, space as "+",
// every other byte as %XX.
std::string queryEscape(std::string_view s) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (unreserved(c)) out += static_cast<char>(c);
    else if (c == ' ') out += '+';
    else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string authorizeURL(const std::string& site, int port, const std::string& state, const std::string& challenge) {
  // Keys in sorted order.
  return site + "/launcher/authorize?code_challenge=" + queryEscape(challenge) +
         "&port=" + std::to_string(port) + "&state=" + queryEscape(state);
}

// ---------------------------------------------------------------------------
// The result page.

namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// An address made safe for a double-quoted url("…") in a <style> element:
// only http(s) or scheme-less addresses pass, and every byte that could end
// the string, the url() or the element (quotes, backslash, parentheses,
// angle brackets, white space, controls, non-ASCII) is percent-encoded.
std::string cssURL(const std::string& url) {
  if (auto colon = url.find(':'); colon != std::string::npos && url.find_first_of("/?#") > colon) {
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") return "#ZgotmplZ";
  }
  static constexpr char hex[] = "0123456789ABCDEF";
  static constexpr std::string_view keep = ":/?#[]@!$&*+,;=";
  std::string out;
  for (size_t i = 0; i < url.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    const bool escape = c == '%' && i + 2 < url.size() && isHex(url[i + 1]) && isHex(url[i + 2]);
    if (unreserved(c) || keep.find(static_cast<char>(c)) != std::string_view::npos || escape) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

constexpr std::string_view pageHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>@TITLE@ · Skid LAN CE Launcher</title>
<link rel="preconnect" href="https://fonts.googleapis.com">
<link rel="preconnect" href="https://fonts.gstatic.com" crossorigin>
<link rel="stylesheet" href="https://fonts.googleapis.com/css2?family=Bai+Jamjuree:wght@400;500&family=Oxanium:wght@600;700&display=swap">
<style>
  :root { color-scheme: dark; --accent: #7abaff; --ok: #76ff81; --bad: #ff5252; }
  * { box-sizing: border-box; }
  html, body { margin: 0; min-height: 100%; }
  body {
    min-height: 100vh;
    display: flex;
    flex-direction: column;
    align-items: center;
    justify-content: center;
    gap: 24px;
    padding: 24px 16px;
    color: #e8eefc;
    font: 400 16px/1.55 "Bai Jamjuree", system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;
    background-color: #070a12;
    background-image: linear-gradient(180deg, rgba(7, 10, 18, 0.72), rgba(7, 10, 18, 0.92)),
      url("@BACKGROUND@");
    background-size: cover;
    background-position: center;
    background-attachment: fixed;
  }
  .card {
    width: 100%;
    max-width: 440px;
    padding: 32px 28px 26px;
    border-radius: 18px;
    background: rgba(12, 17, 32, 0.72);
    -webkit-backdrop-filter: blur(14px) saturate(140%);
    backdrop-filter: blur(14px) saturate(140%);
    border: 1px solid rgba(255, 255, 255, 0.12);
    box-shadow: 0 24px 60px rgba(0, 0, 0, 0.45), 0 2px 8px rgba(0, 0, 0, 0.3);
    animation: arrive 0.6s cubic-bezier(0.2, 0.8, 0.2, 1) both;
  }
  @keyframes arrive {
    from { opacity: 0; transform: translateY(18px); }
    to { opacity: 1; transform: none; }
  }
  @media (prefers-reduced-motion: reduce) {
    .card { animation: none; }
  }
  .logo { display: block; width: 56px; height: 56px; margin-bottom: 20px; filter: drop-shadow(0 0 10px rgba(122, 186, 255, 0.45)); }
  h1 {
    margin: 0 0 10px;
    font: 700 26px/1.2 Oxanium, system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;
    letter-spacing: 0.01em;
    color: #f4f7ff;
  }
  p { margin: 0 0 18px; color: #c3cde4; }
  .status {
    display: flex;
    align-items: center;
    gap: 10px;
    margin: 0 0 16px;
    padding: 12px 14px;
    border-radius: 12px;
    background: rgba(255, 255, 255, 0.05);
    border: 1px solid rgba(255, 255, 255, 0.08);
    font: 600 15px/1.35 Oxanium, system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;
    color: #f4f7ff;
  }
  .status svg { flex: none; width: 22px; height: 22px; }
  .status.ok svg { color: var(--ok); }
  .status.bad svg { color: var(--bad); }
  .small { margin: 0; font-size: 13px; color: #8c98b4; }
  footer { max-width: 440px; text-align: center; font-size: 13px; font-weight: 500; color: #8c98b4; }
  footer strong { color: var(--accent); font-weight: 500; }
</style>
</head>
<body>
<main class="card">
<svg class="logo" viewBox="0 0 64 64" aria-hidden="true" fill="none" stroke="#7abaff" stroke-linecap="round" stroke-linejoin="round">
  <path d="M32 4 56 16v18c0 13-10 22-24 26C18 56 8 47 8 34V16Z" stroke-width="3"/>
  <path d="M32 11 50 20v14c0 10-7.5 17-18 20-10.5-3-18-10-18-20V20Z" stroke-width="1.5" opacity="0.45"/>
  <path d="M39 23h-9.5a4.5 4.5 0 0 0 0 9h5a4.5 4.5 0 0 1 0 9H25" stroke-width="3.5"/>
</svg>
)";

constexpr std::string_view okBody = R"(<h1>You're signed in</h1>
<p>Skid LAN CE Launcher is signed in to Skid Online with your Discord account. Head back to it to pick your Game Account and race.</p>
<div class="status ok" role="status">
<svg viewBox="0 0 24 24" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"><circle cx="12" cy="12" r="10"/><path d="m8 12 3 3 5-6"/></svg>
<span>Skid LAN CE Launcher has your sign-in</span>
</div>
)";

constexpr std::string_view failBody = R"(<h1>Sign-in didn't finish</h1>
<p>This sign-in reply doesn't match the one Skid LAN CE Launcher is waiting for. It may be from an older attempt.</p>
<div class="status bad" role="alert">
<svg viewBox="0 0 24 24" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"><circle cx="12" cy="12" r="10"/><path d="M12 7v6"/><path d="M12 17h.01"/></svg>
<span>Go back to Skid LAN CE Launcher and choose Sign in with Discord again</span>
</div>
)";

constexpr std::string_view pageTail = R"(<p class="small">You can close this tab.</p>
</main>
<footer><strong>Skid Online</strong> · accounts, Events and leaderboards for the native Skid port</footer>
</body>
</html>
)";

std::string replaceOnce(std::string_view text, std::string_view mark, std::string_view value) {
  std::string out(text);
  if (auto at = out.find(mark); at != std::string::npos) out.replace(at, mark.size(), value);
  return out;
}

}  // namespace

std::string callbackPage(const std::string& site, bool ok) {
  std::string head = replaceOnce(pageHead, "@TITLE@", ok ? "Signed in" : "Sign-in didn't finish");
  head = replaceOnce(head, "@BACKGROUND@", cssURL(site + "/img/uk_brighton_1.webp"));
  return head + std::string(ok ? okBody : failBody) + std::string(pageTail);
}

// ---------------------------------------------------------------------------
// Signing in.

namespace {

// Room for one code; later ones are dropped. Wakes the waiter when the
// context ends too.
struct CodeQueue {
  std::mutex mu;
  std::condition_variable cv;
  std::optional<std::string> code;
  bool ended = false;

  void offer(const std::string& c) {
    {
      std::lock_guard lock(mu);
      if (code) return;
      code = c;
    }
    cv.notify_all();
  }
  void end() {
    {
      std::lock_guard lock(mu);
      ended = true;
    }
    cv.notify_all();
  }
};

// The loopback server on a thread of its own; stopping it closes the
// listening socket and waits for the handlers to finish.
class LoopbackServer {
 public:
  LoopbackServer() = default;
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer() { stop(); }

  httplib::Server server;

  void start() {
    thread_ = std::thread([this] {
      server.listen_after_bind();
      finished_ = true;
    });
  }

  void stop() {
    if (!thread_.joinable()) return;
    // stop() does nothing until the serving loop has begun.
    while (!server.is_running() && !finished_) std::this_thread::sleep_for(1ms);
    server.stop();
    thread_.join();
  }

 private:
  std::thread thread_;
  std::atomic<bool> finished_{false};
};

struct TokenAnswer {
  std::string token;
};
Error decodeJSON(const Json& v, TokenAnswer& out) { return decodeRecord(v, "token", "token", out.token); }

// The first value of a query key, or nothing when the key is missing.
std::string firstParam(const httplib::Request& req, const char* key) {
  return req.has_param(key) ? req.get_param_value(key, 0) : std::string();
}

}  // namespace

namespace detail {

void answerCallbacks(httplib::Server& svr, const std::string& host, const std::string& state, const std::string& site,
                     std::function<void(const std::string& code)> onCode) {
  svr.set_pre_routing_handler([host, state, site, onCode = std::move(onCode)](const httplib::Request& req,
                                                                             httplib::Response& res) {
    // A web page can reach this port through a name that resolves to
    // 127.0.0.1 (DNS rebinding); its requests carry that name as Host.
    if (req.get_header_value("Host") != host) {
      res.status = 403;
      res.set_content("403 forbidden\n", "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.path != "/callback") {
      res.status = 404;
      res.set_content("404 page not found\n", "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    }
    const std::string code = firstParam(req, "code");
    const bool good = firstParam(req, "state") == state && !code.empty();
    res.status = good ? 200 : 400;
    res.set_content(callbackPage(site, good), "text/html; charset=utf-8");
    if (good) onCode(code);
    return httplib::Server::HandlerResponse::Handled;
  });
}

}  // namespace detail

Result<std::string> SignIn(const Context& ctx, const std::string& site, const Opener& open) {
  auto loopback = std::make_unique<LoopbackServer>();
  httplib::Server& svr = loopback->server;
  // One request per connection and short socket time-outs, so that a stopped
  // server isn't held up by an idle browser connection.
  svr.set_keep_alive_max_count(1);
  svr.set_read_timeout(1, 0);
  svr.set_write_timeout(1, 0);
  const int port = svr.bind_to_any_port("127.0.0.1");
  if (port <= 0) return failure(newError("listen tcp 127.0.0.1:0: couldn't open a loopback port"));

  const std::string state = random();
  const std::string verifier = random();
  const std::string host = "127.0.0.1:" + std::to_string(port);
  auto queue = std::make_shared<CodeQueue>();

  detail::answerCallbacks(svr, host, state, site, [queue](const std::string& code) { queue->offer(code); });
  loopback->start();

  // From here on the server and its port close on every way out.
  Defer closer{[&loopback] { loopback->stop(); }};

  if (Error err = open(authorizeURL(site, port, state, challenge(verifier)))) return failure(err);

  StopFunc unhook = ctx.onDone([queue] { queue->end(); });
  std::optional<std::string> code;
  {
    std::unique_lock lock(queue->mu);
    queue->cv.wait(lock, [&] { return queue->code.has_value() || queue->ended; });
    code = queue->code;
  }
  unhook();
  if (!code) return failure(ctx.err());

  Json body = Json::object();
  body["code"] = *code;
  body["code_verifier"] = verifier;
  TokenAnswer answer;
  if (Error err = call(ctx, "POST", site + "/api/launcher/token", "", body, answer)) return failure(err);
  if (answer.token.empty()) return failure(newError("Skid Online didn't return a sign-in"));
  return answer.token;
}

}  // namespace skid::online
