// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Child processes for the benchmarks: one timed run with its resource use,
// and a long-running server whose first line of output is its address.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace skid::bench {

struct Usage {
  bool ok = false;
  double wall = 0, user = 0, sys = 0;  // seconds
  long maxRssKiB = 0;
};

inline std::vector<char*> argvOf(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Runs args to the end, its standard output going to /dev/null.
inline Usage run(const std::vector<std::string>& args) {
  auto argv = argvOf(args);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  Usage u;
  u.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  u.user = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6;
  u.sys = ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
  u.maxRssKiB = ru.ru_maxrss;
  u.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (std::getenv("SKID_BENCH_VERBOSE"))
    std::fprintf(stderr, "  %s: wall %.2f s, user %.2f s, sys %.2f s, rss %.1f MiB\n", args[0].c_str(), u.wall,
                 u.user, u.sys, u.maxRssKiB / 1024.0);
  return u;
}

// A server in a process of its own; stopped when this value goes.
class Server {
 public:
  // Starts args and reads the first line it prints (without the line end);
  // empty when it printed none.
  explicit Server(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    auto argv = argvOf(args);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line_ += c;
    close(fds[0]);
  }
  ~Server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  const std::string& firstLine() const { return line_; }

 private:
  pid_t pid_ = -1;
  std::string line_;
};

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The machine's load averages, for reading noisy figures.
inline std::string load() {
  std::string s;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    char buf[128] = {};
    if (std::fgets(buf, sizeof buf, f)) s = buf;
    std::fclose(f);
  }
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

}  // namespace skid::bench
