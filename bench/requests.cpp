// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Small requests in a row to a loopback service: Client::Session against the
// fake Skid Online (skid-fake-online, a process of its own), COUNT requests a
// round, one after another, as the page's refreshes make them. Figures are
// medians over the rounds. Last line:
//   requests=<count> ms_per_request=<median> requests_per_s=<median>
//
// skid_bench_requests [COUNT [ROUNDS]]   (default 200 requests, 5 rounds)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child.h"
#include "online/client.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 200;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string token = "bench-token";
  skid::bench::Server service({SKID_FAKE_ONLINE, "--accept", token});
  if (service.firstLine().empty()) {
    std::fprintf(stderr, "the fake Skid Online didn't start\n");
    return 1;
  }
  skid::online::Client client{service.firstLine(), token};

  std::printf("load %s\n", skid::bench::load().c_str());
  std::vector<double> seconds;
  for (int r = 0; r < rounds; ++r) {
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
      auto user = client.Session(skid::Context());
      if (!user) {
        std::fprintf(stderr, "request %d: %s\n", i + 1, user.error().text().c_str());
        return 1;
      }
    }
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    std::printf("round %d: %.1f ms for %d requests\n", r + 1, seconds.back() * 1e3, count);
    std::fflush(stdout);
  }
  std::printf("load %s\n", skid::bench::load().c_str());
  double s = skid::bench::median(seconds);
  std::printf("requests=%d ms_per_request=%.3f requests_per_s=%.0f\n", count, s * 1e3 / count, count / s);
  return 0;
}
