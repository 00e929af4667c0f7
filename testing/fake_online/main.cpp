// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// skid-fake-online: the fake Skid Online as a program, for the end-to-end
// tests and the demo. Prints its base address as the first line on standard
// output and serves until interrupted.
//
//   skid-fake-online [--port N] [--fail PATH=STATUS[:MESSAGE]]... [--delay PATH=MS]...
//                    [--empty-token] [--token TOKEN] [--accept TOKEN]...
//
// --fail answers PATH ("*" for every path) with STATUS: a JSON body
// {"message": MESSAGE} when a message is given, else plain text.
// --delay holds the answers for PATH that long. --empty-token makes the
// token exchange answer {"token": ""}; --token hands out TOKEN instead of a
// fresh one; --accept takes TOKEN as signed in from the start. The control
// endpoints of fake_online.h change all of this while it runs.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "fake_online.h"

namespace {

std::atomic<bool> quit{false};

void onSignal(int) { quit = true; }

int usage(const std::string& why) {
  std::cerr << "skid-fake-online: " << why << "\n"
            << "usage: skid-fake-online [--port N] [--fail PATH=STATUS[:MESSAGE]] [--delay PATH=MS]\n"
            << "                        [--empty-token] [--token TOKEN] [--accept TOKEN]\n";
  return 2;
}

bool splitAt(const std::string& s, char sep, std::string& left, std::string& right) {
  auto at = s.find(sep);
  if (at == std::string::npos) return false;
  left = s.substr(0, at);
  right = s.substr(at + 1);
  return true;
}

bool number(const std::string& s, int& out) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 9) return false;
  out = std::stoi(s);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using skid::fake::Fault;
  int port = 0;
  std::vector<std::pair<std::string, Fault>> faults;
  std::optional<std::string> token;
  std::vector<std::string> accepted;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--empty-token") {
      token = "";
      continue;
    }
    if (arg != "--port" && arg != "--fail" && arg != "--delay" && arg != "--token" && arg != "--accept")
      return usage("unknown option " + arg);
    auto v = value();
    if (!v) return usage(arg + " needs a value");
    std::string left, right;
    if (arg == "--port") {
      if (!number(*v, port) || port > 65535) return usage("bad port " + *v);
    } else if (arg == "--fail") {
      if (!splitAt(*v, '=', left, right)) return usage("--fail wants PATH=STATUS[:MESSAGE]");
      Fault f;
      std::string status = right, message;
      bool withMessage = splitAt(right, ':', status, message);
      if (!number(status, f.status) || f.status < 100 || f.status > 599) return usage("bad status " + status);
      if (withMessage) {
        f.body = nlohmann::json{{"message", message}}.dump();
      } else {
        f.body = "HTTP " + status + "\n";
        f.contentType = "text/plain; charset=utf-8";
      }
      faults.emplace_back(left, f);
    } else if (arg == "--delay") {
      int ms = 0;
      if (!splitAt(*v, '=', left, right) || !number(right, ms)) return usage("--delay wants PATH=MS");
      Fault f;
      f.delay = std::chrono::milliseconds(ms);
      faults.emplace_back(left, f);
    } else if (arg == "--token") {
      token = *v;
    } else {
      accepted.push_back(*v);
    }
  }

  auto fake = skid::fake::FakeOnline::start(port);
  if (!fake) {
    std::cerr << "skid-fake-online: couldn't listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  for (auto& [path, f] : faults) fake->setFault(path, f);
  if (token) fake->setIssuedToken(*token);
  for (const auto& t : accepted) fake->acceptToken(t);

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::cout << fake->url() << std::endl;
  while (!quit) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return 0;
}
