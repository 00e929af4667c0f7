// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fake_online.h"

#include <random>

#include <httplib.h>

#include "base/hash.h"
#include "platform/loopback_server.h"

namespace skid::fake {

using json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Written apart from the launcher's own encoder on purpose: a shared
// mistake would pass unnoticed.
std::string base64URLNoPad(const std::string& bytes) {
  // Index 62 is '-' and 63 is '_', the URL-safe alphabet, so a challenge can stand in a query
  // without escaping.
  static const std::string table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  // bits counts the low bits of value not yet written out. value is never cleared: older bits
  // shift off the top, which is well defined for unsigned, and the & 63 below ignores what remains
  // above the six wanted.
  unsigned bits = 0, value = 0;
  for (unsigned char c : bytes) {
    value = (value << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += table[(value >> bits) & 63];
    }
  }
  // A remainder of 2 or 4 bits is filled with zeros on the right to make one last character, and
  // no '=' follows. For 32 bytes, 256 bits give 42 full characters and 4 bits over, so 43
  // characters in all.
  if (bits > 0) out += table[(value << (6 - bits)) & 63];
  return out;
}

// Percent-encodes each byte outside the unreserved set, so "a b&c" becomes "a%20b%26c". It works
// on bytes, not characters: a UTF-8 character of three bytes becomes three escapes. The loop
// variable must be unsigned, since isalnum is undefined for negative values and %02X would print a
// sign-extended number.
std::string escape(const std::string& s) {
  std::string out;
  // Exactly '%', two hex digits and the closing NUL.
  char buf[4];
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// The serial keeps secrets from one instance distinct even if the random part repeated; the result
// looks like "code-1-" plus 16 hex digits. The generator is shared by all instances in the
// process, whose own mu_ can't protect it, hence the separate lock. Callers already hold mu_, and
// nothing here takes mu_, so the order of the two locks stays fixed.
std::string freshSecret(const char* prefix, int serial) {
  static std::mutex mu;
  static std::mt19937_64 rng{std::random_device{}()};
  std::lock_guard lock(mu);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(rng()));
  return std::string(prefix) + std::to_string(serial) + "-" + buf;
}

void answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

// Returns void, so a handler can write "return refuse(...)" and leave in one statement.
void refuse(httplib::Response& res, int status, const std::string& message) {
  answer(res, status, json{{"message", message}});
}

// A seaside dusk: sky, sea and a pier on stilts.
constexpr const char* kBackdrop = R"SVG(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1600 1000" preserveAspectRatio="xMidYMid slice">
<defs>
<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#1b2a4a"/><stop offset="0.55" stop-color="#c0607a"/><stop offset="0.62" stop-color="#f2a65a"/></linearGradient>
<linearGradient id="sea" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#3a4f7a"/><stop offset="1" stop-color="#0b1224"/></linearGradient>
<radialGradient id="sun" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#ffe2a8"/><stop offset="1" stop-color="#ffe2a8" stop-opacity="0"/></radialGradient>
</defs>
<rect width="1600" height="620" fill="url(#sky)"/>
<circle cx="1080" cy="600" r="160" fill="url(#sun)"/>
<rect y="610" width="1600" height="390" fill="url(#sea)"/>
<g fill="#0a0d18">
<rect x="300" y="560" width="1000" height="18"/>
<rect x="1180" y="470" width="140" height="95"/><path d="M1170 470 L1250 420 L1330 470 Z"/>
<rect x="320" y="578" width="10" height="90"/><rect x="480" y="578" width="10" height="90"/><rect x="640" y="578" width="10" height="90"/>
<rect x="800" y="578" width="10" height="90"/><rect x="960" y="578" width="10" height="90"/><rect x="1120" y="578" width="10" height="90"/><rect x="1280" y="578" width="10" height="90"/>
</g>
</svg>
)SVG";

constexpr const char* kAvatar = R"SVG(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<rect width="64" height="64" fill="#2f7d6d"/><circle cx="32" cy="26" r="12" fill="#f1d3b3"/>
<path d="M10 64 C12 44 52 44 54 64 Z" fill="#f1d3b3"/><path d="M19 24 C19 8 45 8 45 24 C40 16 24 16 19 24 Z" fill="#3b2a20"/>
</svg>
)SVG";

}  // namespace

// The S256 challenge of PKCE: base64url of the verifier's raw SHA-256 digest. The digest comes as
// 64 hex digits, and each pair is turned back into one byte first; encoding the hex text itself
// would give a different, longer string.
std::string pkceChallenge(const std::string& verifier) {
  auto d = Digest::sha256();
  d.update(verifier);
  std::string hex = d.hex(), raw;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) raw += static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16));
  return base64URLNoPad(raw);
}

// Default data for a player who owns accounts 11 and 12 and may enter events 7 and 8. The avatar
// stays empty here because its address needs the port, which is known only after start has bound
// it.
FakeOnline::FakeOnline() : loopback_(std::make_unique<http::LoopbackServer>()) {
  user_ = {{"id", 1}, {"username", "ann"}, {"name", "Ann Lee"}, {"avatar", ""}};
  options_ = {
      {"game_accounts", {{{"id", 11}, {"username", "Ann"}}, {{"id", 12}, {"username", "AnnAlt"}}}},
      {"events",
       {{{"id", 7}, {"name", "Brighton Cup"}, {"starts_on", "2025-06-01"}, {"ends_on", "2025-06-30"}},
        {{"id", 8}, {"name", "Night Sprint"}, {"starts_on", "2025-07-01"}, {"ends_on", "2025-07-02"}}}},
      {"default_event_id", 7},
  };
}

// Gives back a running server, or nullptr if the port can't be bound. Routes and socket options
// are set before binding, and the port is known before the avatar's address is built.
std::unique_ptr<FakeOnline> FakeOnline::start(int port) {
  std::unique_ptr<FakeOnline> fake(new FakeOnline());
  fake->routes();
  // Headers and body leave in separate writes: without this, a client that
  // keeps its connection waits out the delayed acknowledgement (40 ms) on
  // every answer, as no real web server makes it.
  fake->loopback_->server.set_tcp_nodelay(true);
  // A connection kept by the client is closed after a second idle: the
  // server's stop waits for idle connections, and a test would otherwise
  // wait out the default keep-alive time of 5 s. (Closing sooner breaks
  // Wine's WinHTTP, which reuses a closed connection without a retry.)
  fake->loopback_->server.set_keep_alive_timeout(1);
  fake->port_ = fake->loopback_->bind(port);
  if (fake->port_ <= 0) return nullptr;
  // The avatar is a picture of the fake's own, so nothing leaves 127.0.0.1.
  fake->user_["avatar"] = fake->url() + "/img/avatar.svg";
  // What is set above is written without mu_, so it has to be finished before requests are served.
  fake->loopback_->start();
  return fake;
}

// Wakes handlers held in pause before stopping the server; otherwise a fault with a long delay
// would hold up shutdown. mu_ is released before stop, because a woken handler must take it again
// to finish.
FakeOnline::~FakeOnline() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  stopping_cv_.notify_all();
  loopback_->stop();
}

std::string FakeOnline::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

// The key is an exact request path, or "*" for paths without a fault of their own. A new fault
// replaces the earlier one for that path and applies to each matching request until clearFaults.
void FakeOnline::setFault(const std::string& path, Fault fault) {
  std::lock_guard lock(mu_);
  faults_[path] = std::move(fault);
}

void FakeOnline::clearFaults() {
  std::lock_guard lock(mu_);
  faults_.clear();
}

// Each later code exchange hands out this token in place of a random one. It isn't accepted as a
// credential until an exchange has issued it; an empty one is sent but never recorded as accepted.
void FakeOnline::setIssuedToken(std::string token) {
  std::lock_guard lock(mu_);
  issuedToken_ = std::move(token);
}

// Makes a token valid without going through authorize and the code exchange, for a client that
// starts out signed in.
void FakeOnline::acceptToken(const std::string& token) {
  std::lock_guard lock(mu_);
  tokens_.insert(token);
}

void FakeOnline::setUser(json user) {
  std::lock_guard lock(mu_);
  user_ = std::move(user);
}

void FakeOnline::setOptions(json options) {
  std::lock_guard lock(mu_);
  options_ = std::move(options);
}

// Returns a copy made under the lock, so the caller can walk it while handlers go on recording.
std::vector<Seen> FakeOnline::requests() const {
  std::lock_guard lock(mu_);
  return seen_;
}

void FakeOnline::clearRequests() {
  std::lock_guard lock(mu_);
  seen_.clear();
}

// Matches the path without its query. Picture and control requests aren't recorded, so they count
// as 0.
size_t FakeOnline::count(const std::string& path) const {
  std::lock_guard lock(mu_);
  size_t n = 0;
  for (const auto& s : seen_) n += s.path == path;
  return n;
}

// The scheme must match exactly, including case and the single space; a missing header arrives
// empty and fails. This takes mu_ itself, so handlers call it before they lock.
bool FakeOnline::authorised(const std::string& header) const {
  const std::string prefix = "Bearer ";
  if (header.compare(0, prefix.size(), prefix) != 0) return false;
  std::lock_guard lock(mu_);
  return tokens_.count(header.substr(prefix.size())) > 0;
}

// The wait releases mu_, so other requests are served meanwhile. The predicate ignores spurious
// wake-ups and ends the wait at once when the fake is already stopping.
void FakeOnline::pause(std::chrono::milliseconds delay) {
  std::unique_lock lock(mu_);
  stopping_cv_.wait_for(lock, delay, [&] { return stopping_; });
}

// The query is kept raw, still percent-encoded, from the request target. Handlers call this first,
// so requests that are then faulted or refused are recorded too.
void FakeOnline::note(const httplib::Request& req) {
  std::string query;
  if (auto q = req.target.find('?'); q != std::string::npos) query = req.target.substr(q + 1);
  std::lock_guard lock(mu_);
  seen_.push_back({req.method, req.path, query, req.get_header_value("Authorization"),
                   req.get_header_value("Content-Type"), req.get_header_value("Accept"), req.body});
}

// True means the answer is already written and the handler must return at once.
bool FakeOnline::forced(const httplib::Request& req, httplib::Response& res) {
  // Applied inside the routes, once the request's body has been read: a
  // body left unread would be taken for the next request on the connection.
  std::optional<Fault> fault;
  {
    // The fault is copied out so that the lock is gone before pause, which takes it again, and so
    // that a clearFaults during the delay can't pull it away.
    std::lock_guard lock(mu_);
    if (auto it = faults_.find(req.path); it != faults_.end()) fault = it->second;
    else if (auto all = faults_.find("*"); all != faults_.end()) fault = all->second;
  }
  if (!fault) return false;
  if (fault->delay > 0ms) pause(fault->delay);
  // Status 0 means a delay only: the real answer follows, late.
  if (fault->status == 0) return false;
  res.status = fault->status;
  res.set_content(fault->body, fault->contentType);
  return true;
}

// The launcher's API handlers share one order: record, apply a fault, check the token where one is
// needed, check the body, then lock mu_ and answer.
void FakeOnline::routes() {
  httplib::Server& svr = loopback_->server;
  svr.Get("/launcher/authorize", [this](const httplib::Request& req, httplib::Response& res) {
    note(req);
    if (forced(req, res)) return;
    for (const auto& [key, value] : req.params)
      if (key != "code_challenge" && key != "port" && key != "state")
        return refuse(res, 400, "unexpected query key " + key);
    const std::string challenge = req.get_param_value("code_challenge"), port = req.get_param_value("port"),
                      state = req.get_param_value("state");
    // 43 is the length of an unpadded base64url SHA-256. The port must be digits only, because it
    // is pasted into the redirect address below.
    if (challenge.size() != 43 || state.empty() || port.empty() ||
        port.find_first_not_of("0123456789") != std::string::npos)
      return refuse(res, 400, "code_challenge, port and state are required");
    std::string code;
    {
      std::lock_guard lock(mu_);
      code = freshSecret("code-", ++serial_);
      challenges_[code] = challenge;
    }
    // The parameters were decoded on arrival, so state is escaped again to reach the callback
    // unchanged.
    res.set_redirect("http://127.0.0.1:" + port + "/callback?state=" + escape(state) + "&code=" + escape(code));
  });

  svr.Post("/api/launcher/token", [this](const httplib::Request& req, httplib::Response& res) {
    note(req);
    if (forced(req, res)) return;
    // With the last argument false, broken JSON gives a discarded value instead of an exception;
    // is_object is false for it, so it ends in the same 400.
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("code") || !body.contains("code_verifier") ||
        !body["code"].is_string() || !body["code_verifier"].is_string())
      return refuse(res, 400, "code and code_verifier are required");
    const std::string code = body["code"], verifier = body["code_verifier"];
    // Held from the lookup to the end, so two exchanges of one code can't both succeed.
    std::lock_guard lock(mu_);
    auto it = challenges_.find(code);
    // An unknown or reused code is refused as an OAuth server would (401).
    if (it == challenges_.end()) return refuse(res, 401, "this sign-in code isn't valid");
    const std::string want = it->second;
    // Erased before the verifier is checked, so a wrong verifier uses the code up too: the first
    // try gets 400, a second one 401. The challenge is copied first because erasing destroys it.
    challenges_.erase(it);
    if (pkceChallenge(verifier) != want) return refuse(res, 400, "the code verifier doesn't match");
    std::string token = issuedToken_ ? *issuedToken_ : freshSecret("token-", ++serial_);
    if (!token.empty()) tokens_.insert(token);
    answer(res, 200, json{{"token", token}});
  });

  svr.Get("/api/launcher/session", [this](const httplib::Request& req, httplib::Response& res) {
    note(req);
    if (forced(req, res)) return;
    if (!authorised(req.get_header_value("Authorization"))) return refuse(res, 401, "sign in first");
    std::lock_guard lock(mu_);
    answer(res, 200, json{{"user", user_}});
  });

  svr.Get("/api/launcher/launch-options", [this](const httplib::Request& req, httplib::Response& res) {
    note(req);
    if (forced(req, res)) return;
    if (!authorised(req.get_header_value("Authorization"))) return refuse(res, 401, "sign in first");
    std::lock_guard lock(mu_);
    answer(res, 200, options_);
  });

  svr.Post("/api/launcher/launch-codes", [this](const httplib::Request& req, httplib::Response& res) {
    note(req);
    if (forced(req, res)) return;
    if (!authorised(req.get_header_value("Authorization"))) return refuse(res, 401, "sign in first");
    json body = json::parse(req.body, nullptr, false);
    // The id must be a JSON integer; the string "11" is refused with 400.
    if (!body.is_object() || !body.contains("game_account_id") || !body["game_account_id"].is_number_integer())
      return refuse(res, 400, "game_account_id is required");
    std::lock_guard lock(mu_);
    // A missing list arrives as null and holds nothing. With the default options, account 11 with
    // event 8 gets a code, while account 13 or event 9 gets 403.
    auto has = [](const json& list, const json& id) {
      if (!list.is_array()) return false;
      for (const auto& item : list)
        if (item.value("id", json()) == id) return true;
      return false;
    };
    if (!has(options_.value("game_accounts", json()), body["game_account_id"]))
      return refuse(res, 403, "That Game Account isn't yours.");
    if (body.contains("event_id") && !has(options_.value("events", json()), body["event_id"]))
      return refuse(res, 403, "That Event isn't open, or you aren't an Attendee of it.");
    answer(res, 200, json{{"code", freshSecret("launch-", ++serial_)}});
  });

  // The site's background picture, so that the page has one to show. A
  // drawing stands in for the photograph; the page only needs an image.
  svr.Get("/img/uk_brighton_1.webp", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kBackdrop, "image/svg+xml");
  });

  svr.Get("/img/avatar.svg", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kAvatar, "image/svg+xml");
  });

  // Control.
  svr.Post("/_fake/fault", [this](const httplib::Request& req, httplib::Response& res) {
    json b = json::parse(req.body, nullptr, false);
    if (!b.is_object() || !b.contains("path")) return refuse(res, 400, "path is required");
    // Only the path is required. {"path": "*", "delay_ms": 200} slows the routes that apply faults
    // and leaves their answers as they are.
    Fault f;
    f.status = b.value("status", 0);
    f.body = b.value("body", std::string());
    f.contentType = b.value("content_type", std::string("application/json"));
    f.delay = std::chrono::milliseconds(b.value("delay_ms", 0));
    setFault(b["path"].get<std::string>(), f);
    res.status = 204;
  });
  svr.Post("/_fake/token", [this](const httplib::Request& req, httplib::Response& res) {
    json b = json::parse(req.body, nullptr, false);
    if (!b.is_object() || !b.contains("token") || !b["token"].is_string()) return refuse(res, 400, "token is required");
    setIssuedToken(b["token"].get<std::string>());
    res.status = 204;
  });
  svr.Post("/_fake/accept", [this](const httplib::Request& req, httplib::Response& res) {
    json b = json::parse(req.body, nullptr, false);
    if (!b.is_object() || !b.contains("token") || !b["token"].is_string()) return refuse(res, 400, "token is required");
    acceptToken(b["token"].get<std::string>());
    res.status = 204;
  });
  // The signed-in player's user record and launch options, replaced whole.
  svr.Post("/_fake/user", [this](const httplib::Request& req, httplib::Response& res) {
    json b = json::parse(req.body, nullptr, false);
    if (!b.is_object()) return refuse(res, 400, "a user record is required");
    setUser(std::move(b));
    res.status = 204;
  });
  svr.Post("/_fake/options", [this](const httplib::Request& req, httplib::Response& res) {
    json b = json::parse(req.body, nullptr, false);
    if (!b.is_object()) return refuse(res, 400, "launch options are required");
    setOptions(std::move(b));
    res.status = 204;
  });
  // Clears faults and recorded requests only. Accepted tokens, the fixed token, the user and the
  // options stay as they were.
  svr.Post("/_fake/reset", [this](const httplib::Request&, httplib::Response& res) {
    clearFaults();
    clearRequests();
    res.status = 204;
  });
  // Lists requests in the order they were recorded, leaving out their headers, so bearer tokens
  // sent there don't show.
  svr.Get("/_fake/requests", [this](const httplib::Request&, httplib::Response& res) {
    json list = json::array();
    for (const auto& s : requests())
      list.push_back({{"method", s.method}, {"path", s.path}, {"query", s.query}, {"body", s.body}});
    answer(res, 200, list);
  });
}

}  // namespace skid::fake
