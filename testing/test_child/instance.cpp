// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The single-instance modes of the test child: the other process of a
// hand-over.
//   handover ID ARGS...   hands ARGS and its working folder to the listener
//                         under ID; prints "delivered" or "unreached"
//   listen ID             prints "refused" when it can't listen under ID;
//                         else "listening", then the first second start it
//                         receives as one JSON line, and exits
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "base/json.h"
#include "platform/instance.h"
#include "instance.h"

namespace {

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

int handOverMode(const std::vector<std::string>& args) {
  std::vector<std::string> rest(args.begin() + 1, args.end());
  std::error_code ec;
  bool delivered = skid::platform::handOver(args[0], rest, std::filesystem::current_path(ec).string());
  say(delivered ? "delivered" : "unreached");
  return 0;
}

int listenMode(const std::string& id) {
  std::mutex mu;
  std::condition_variable cv;
  std::optional<skid::Json> got;
  auto listener = skid::platform::listenForSecondStarts(id, [&](std::vector<std::string> args, std::string dir) {
    std::lock_guard lock(mu);
    if (!got) got = skid::Json{{"args", args}, {"workDir", dir}};
    cv.notify_all();
  });
  if (!listener) {
    say("refused");
    return 0;
  }
  say("listening");
  std::unique_lock lock(mu);
  if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return got.has_value(); })) return 3;
  say(skid::encodeJSON(*got));
  return 0;
}

}  // namespace

int instanceMode(const std::string& mode, const std::vector<std::string>& args) {
  if (mode == "handover" && !args.empty()) return handOverMode(args);
  if (mode == "listen" && args.size() == 1) return listenMode(args[0]);
  return 2;
}
