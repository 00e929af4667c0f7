// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A stand-in for Skid Online on 127.0.0.1, for tests, the end-to-end suite
// and the demo: the authorisation page (which sends the browser straight on
// to the launcher's loopback callback, as if the player had signed in with
// Discord), the token exchange with its PKCE check, the session, the launch
// options and launch codes, and the site's background picture. Switches
// make any path answer with a chosen status and body, slowly, or hand out an
// empty token.
//
// Control endpoints (JSON bodies), for tests that drive the program form:
//   POST /_fake/fault   {"path": "/api/launcher/session" or "*", "status": 503,
//                        "body": "...", "content_type": "...", "delay_ms": 0}
//   POST /_fake/token   {"token": "..."}   the next exchanges hand out this token
//   POST /_fake/accept  {"token": "..."}   a token the service takes as signed in
//   POST /_fake/user    {"id": 1, "username": ..., "name": ..., "avatar": ...}
//   POST /_fake/options {"game_accounts": [...], "events": [...], "default_event_id": 7}
//                                          the signed-in player's records, replaced whole
//   POST /_fake/reset                      faults cleared, requests forgotten
//   GET  /_fake/requests                   the requests seen so far
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
struct Request;
struct Response;
}
namespace skid::http {
class LoopbackServer;
}

namespace skid::fake {

// A forced answer for one path.
struct Fault {
  int status = 0;  // 0: answer normally (after the delay)
  std::string body;
  std::string contentType = "application/json";
  std::chrono::milliseconds delay{0};
};

// What the service saw of one request.
struct Seen {
  std::string method, path, query, authorization, contentType, accept, body;
};

class FakeOnline {
 public:
  // Serves on 127.0.0.1:port; 0 lets the system choose. Null when the port
  // can't be opened.
  static std::unique_ptr<FakeOnline> start(int port = 0);
  ~FakeOnline();
  FakeOnline(const FakeOnline&) = delete;
  FakeOnline& operator=(const FakeOnline&) = delete;

  // "http://127.0.0.1:PORT", the base address to give the launcher.
  std::string url() const;
  int port() const { return port_; }

  // path: an exact path of the service, or "*" for all of them.
  void setFault(const std::string& path, Fault fault);
  void clearFaults();
  // The token the next exchanges hand out; "" makes them answer {"token": ""}.
  // Unset, each exchange makes a fresh one.
  void setIssuedToken(std::string token);
  // A token the service accepts from now on.
  void acceptToken(const std::string& token);
  // The user and launch options of the signed-in player.
  void setUser(nlohmann::json user);
  void setOptions(nlohmann::json options);

  std::vector<Seen> requests() const;
  void clearRequests();
  // The number of requests for a path.
  size_t count(const std::string& path) const;

 private:
  FakeOnline();
  void routes();
  bool authorised(const std::string& header) const;
  // Records what the service saw of a request.
  void note(const httplib::Request& req);
  // Answers with the path's fault, if it has one that sets a status.
  bool forced(const httplib::Request& req, httplib::Response& res);
  // Waits out a delay, ending early when the server stops.
  void pause(std::chrono::milliseconds delay);

  std::unique_ptr<http::LoopbackServer> loopback_;
  int port_ = 0;

  mutable std::mutex mu_;
  std::condition_variable stopping_cv_;
  bool stopping_ = false;
  std::map<std::string, Fault> faults_;
  std::optional<std::string> issuedToken_;
  std::set<std::string> tokens_;
  std::map<std::string, std::string> challenges_;  // one-time code → challenge
  nlohmann::json user_, options_;
  std::vector<Seen> seen_;
  int serial_ = 0;
};

// SHA-256 of text as unpadded URL-safe base64: what a PKCE challenge must be.
std::string pkceChallenge(const std::string& verifier);

}  // namespace skid::fake
