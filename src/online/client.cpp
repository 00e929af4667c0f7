// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "online/client.h"

#include <algorithm>
#include <atomic>
#include <sstream>

#include "online/client_internal.h"
#include "online/decode.h"
#include "platform/http.h"

namespace skid::online {

using namespace std::chrono_literals;

namespace {

std::atomic<std::chrono::milliseconds> limit{15s};

const std::string apiPath = "/api/launcher/";

bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

}  // namespace

namespace detail {

Result<Json> decodeFirst(const std::string& body) {
  if (blank(body)) return failure(newError("unexpected end of JSON input"));
  try {
    std::istringstream in(toValidUTF8(body));
    Json value;
    in >> value;
    return value;
  } catch (const std::exception& e) {
    return failure(errorf("json: %s", e.what()));
  }
}

std::string failureMessage(const std::string& body) {
  auto json = decodeFirst(body);
  if (!json || !json->is_object()) return {};
  std::string message;
  if (field(*json, "message", message)) return {};
  return message;
}

}  // namespace detail

using detail::decodeFirst;
using detail::failureMessage;

// ---------------------------------------------------------------------------
// Records.

Error decodeJSON(const Json& v, User& out) {
  return decodeRecord(v, "user", "id", out.ID, "username", out.Username, "name", out.Name, "avatar", out.Avatar);
}

Error decodeJSON(const Json& v, GameAccount& out) {
  return decodeRecord(v, "game account", "id", out.ID, "username", out.Username);
}

Error decodeJSON(const Json& v, Event& out) {
  return decodeRecord(v, "event", "id", out.ID, "name", out.Name, "starts_on", out.StartsOn, "ends_on", out.EndsOn);
}

Error decodeJSON(const Json& v, Options& out) {
  return decodeRecord(v, "launch options", "game_accounts", out.GameAccounts, "events", out.Events,
                      "default_event_id", out.DefaultEventID);
}

void to_json(Json& j, const User& u) {
  j = Json{{"id", u.ID}, {"username", u.Username}, {"name", u.Name}, {"avatar", u.Avatar}};
}

void to_json(Json& j, const GameAccount& a) { j = Json{{"id", a.ID}, {"username", a.Username}}; }

void to_json(Json& j, const Event& e) {
  j = Json{{"id", e.ID}, {"name", e.Name}, {"starts_on", e.StartsOn}, {"ends_on", e.EndsOn}};
}

void to_json(Json& j, const Options& o) {
  j = Json{{"game_accounts", orNull(o.GameAccounts)},
           {"events", orNull(o.Events)},
           {"default_event_id", orNull(o.DefaultEventID)}};
}

std::pair<std::int64_t, std::int64_t> Options::Pick(std::int64_t account, std::int64_t event) const {
  const auto accounts = GameAccounts.value_or(std::vector<GameAccount>{});
  const auto events = Events.value_or(std::vector<Event>{});
  std::int64_t pickedAccount = accounts.empty() ? 0 : accounts.front().ID;
  if (std::any_of(accounts.begin(), accounts.end(), [&](const GameAccount& a) { return a.ID == account; }))
    pickedAccount = account;
  std::int64_t pickedEvent = DefaultEventID.value_or(0);
  if (std::any_of(events.begin(), events.end(), [&](const Event& e) { return e.ID == event; })) pickedEvent = event;
  return {pickedAccount, pickedEvent};
}

// ---------------------------------------------------------------------------
// Errors.

std::string APIError::text() const {
  if (!Message.empty()) return Message;
  return sprintf("Skid Online answered HTTP %d", Status);
}

const Error ErrSignedOut = newError("signed out of Skid Online");

bool IsOffline(const Error& err) {
  if (http::isTransportError(err)) return true;
  const auto* api = as<APIError>(err);
  return api && api->Status >= 500;
}

// ---------------------------------------------------------------------------
// Exchanges.

std::chrono::milliseconds requestLimit() { return limit.load(); }

ScopedRequestLimit::ScopedRequestLimit(std::chrono::milliseconds l) : previous_(limit.exchange(l)) {}
ScopedRequestLimit::~ScopedRequestLimit() { limit.store(previous_); }

Error call(const Context& ctx, std::string_view method, const std::string& url, const std::string& token,
           const std::optional<Json>& body, const Destination& dest) {
  http::Request req;
  req.method = std::string(method);
  req.url = url;
  req.ctx = ctx;
  req.timeout = requestLimit();
  if (body) req.body = encodeJSON(*body);
  req.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
  if (!token.empty()) req.headers.emplace_back("Authorization", "Bearer " + token);

  auto res = http::send(std::move(req));
  if (!res) return res.error();
  // The answer's body ends with `res` on every way out.
  if (res->status == 401) return ErrSignedOut;

  // The largest real answer is a few KB: a larger one is refused as soon as
  // it passes the cap, never read whole.
  auto text = res->readAll(maxAnswer);
  if (res->status >= 200 && res->status <= 299) {
    if (!text) return text.error();
    auto json = decodeFirst(*text);
    if (!json) return json.error();
    return dest(*json);
  }
  auto node = std::make_shared<APIError>();
  node->Status = res->status;
  if (text) node->Message = failureMessage(*text);
  return Error(std::move(node));
}

namespace {

struct SessionAnswer {
  User user;
};
Error decodeJSON(const Json& v, SessionAnswer& out) { return decodeRecord(v, "session", "user", out.user); }

struct CodeAnswer {
  std::string code;
};
Error decodeJSON(const Json& v, CodeAnswer& out) { return decodeRecord(v, "launch code", "code", out.code); }

}  // namespace

Result<User> Client::Session(const Context& ctx) const {
  SessionAnswer answer;
  if (Error e = call(ctx, "GET", Site + apiPath + "session", Token, std::nullopt, answer)) return failure(e);
  return answer.user;
}

Result<Options> Client::LaunchOptions(const Context& ctx) const {
  Options options;
  if (Error e = call(ctx, "GET", Site + apiPath + "launch-options", Token, std::nullopt, options))
    return failure(e);
  return options;
}

Result<std::string> Client::LaunchCode(const Context& ctx, std::int64_t gameAccount, std::int64_t event) const {
  // Keys in sorted order, as the service's other clients send them.
  Json body = Json::object();
  if (event != 0) body["event_id"] = event;
  body["game_account_id"] = gameAccount;
  CodeAnswer answer;
  if (Error e = call(ctx, "POST", Site + apiPath + "launch-codes", Token, body, answer)) return failure(e);
  return answer.code;
}

}  // namespace skid::online
