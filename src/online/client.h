// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The Skid Online client: one request helper that every exchange goes
// through, the errors that tell a lost sign-in and an unreachable service
// apart from other failures, and the three calls of a signed-in Client.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "base/json.h"

namespace skid::online {

struct User {
  std::int64_t ID = 0;   // "id"
  std::string Username;  // "username"
  std::string Name;      // "name"
  std::string Avatar;    // "avatar"
  bool operator==(const User&) const = default;
};

struct GameAccount {
  std::int64_t ID = 0;   // "id"
  std::string Username;  // "username"
  bool operator==(const GameAccount&) const = default;
};

struct Event {
  std::int64_t ID = 0;  // "id"
  std::string Name;     // "name"
  std::string StartsOn; // "starts_on", a date passed on unchanged
  std::string EndsOn;   // "ends_on"
  bool operator==(const Event&) const = default;
};

struct Options {
  // The lists as the service sent them; absent when it left them out or
  // sent null, which is not the same as an empty list.
  std::optional<std::vector<GameAccount>> GameAccounts;  // "game_accounts"
  std::optional<std::vector<Event>> Events;              // "events"
  std::optional<std::int64_t> DefaultEventID;  // "default_event_id"; absent when missing or null

  // The Game Account and Event to preselect: the wanted ones when the lists
  // hold them, else the first Game Account (0 for none) and the default
  // Event (0 for none), which is taken even when no listed Event has it.
  std::pair<std::int64_t, std::int64_t> Pick(std::int64_t account, std::int64_t event) const;
};

Error decodeJSON(const Json& value, User& out);
Error decodeJSON(const Json& value, GameAccount& out);
Error decodeJSON(const Json& value, Event& out);
Error decodeJSON(const Json& value, Options& out);
// The service's own keys; the page receives the records in the same form.
void to_json(Json& j, const User& u);
void to_json(Json& j, const GameAccount& a);
void to_json(Json& j, const Event& e);
void to_json(Json& j, const Options& o);

// A non-success answer of the service.
struct APIError : ErrorNode {
  int Status = 0;
  std::string Message;  // the service's "message", or empty
  // Message when there is one, else "Skid Online answered HTTP <status>".
  std::string text() const override;
};

// Every HTTP 401 answer: "signed out of Skid Online".
extern const Error ErrSignedOut;

// True when err is (or wraps) a failure of the exchange itself, or an
// answer with status 500 or above: the service can't be reached right now.
bool IsOffline(const Error& err);

// Receives the decoded JSON answer of a successful exchange.
using Destination = std::function<Error(const Json&)>;

// One exchange with the service: JSON request headers on every request,
// "Authorization: Bearer <token>" when token is non-empty, body as JSON when
// given. A 401 is ErrSignedOut (the body is not read); a 2xx answer is
// decoded into dest; any other status is an APIError. Each exchange is
// bounded by requestLimit() as well as by ctx.
Error call(const Context& ctx, std::string_view method, const std::string& url, const std::string& token,
           const std::optional<Json>& body, const Destination& dest);

// A record with decodeJSON(Json, T&) as the destination.
template <class T>
Error call(const Context& ctx, std::string_view method, const std::string& url, const std::string& token,
           const std::optional<Json>& body, T& dest) {
  return call(ctx, method, url, token, body, Destination([&dest](const Json& j) { return decodeJSON(j, dest); }));
}

// A signed-in (or not: empty Token sends no authorisation) view of the service.
struct Client {
  std::string Site;   // base address, no trailing "/"
  std::string Token;  // session token; never logged or put in a message

  Result<User> Session(const Context& ctx) const;
  Result<Options> LaunchOptions(const Context& ctx) const;
  // A one-time launch code; Event 0 asks for one without an Event.
  Result<std::string> LaunchCode(const Context& ctx, std::int64_t gameAccount, std::int64_t event) const;
};

}  // namespace skid::online
