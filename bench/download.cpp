// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The checked download (release::Fetch: size and SHA-256) against the same
// work done by standard tools, and against the hash alone.
//
// A generated file (SIZE_MB MiB) is served by skid_bench_file_server, a
// process of its own. Each round then runs, each as a child process whose
// wall time is taken:
//   curl to /dev/null                         (the transfer alone)
//   curl to a file, then openssl dgst -sha256 (the same work, one step after the other)
//   curl | tee FILE | openssl dgst -sha256    (the same work, overlapped by a pipe)
//   ours: this program with "fetch"           (Fetch into a file, checked)
//   ours_drops: the same through a file server that cuts the connection
//               every 8 MiB, so that Fetch goes on with a Range request each time
// in an order that turns by one each round.
// The hash limit is the bare SHA-256 loop (libgcrypt, as ours) over the same
// bytes held in memory. Before each of them the page cache is written back
// (sync) and the machine left a moment: a 1 GiB file still being written
// back from the way before would slow whatever runs next. Figures are
// medians over the rounds, in MB/s, with each way's CPU time (user and
// system, its children's too) per GiB beside it. Last line:
//   ratio_limit=<ours / hash limit> ratio_tools=<ours / best tools pipeline> rss_mb=<peak of ours>
//   drops_fetched_ratio=<bytes the dropping server sent / the file's size> (target ≤ 1.05)
//   drops_speed_ratio=<ours_drops / ours>
//
// skid_bench_download [SIZE_MB [ROUNDS]]          (default 1024 MiB, 5 rounds)
// skid_bench_download fetch URL SIZE SHA256 DEST  (the child)
// SKID_BENCH_VERBOSE=1 prints each child's wall, user and system time;
// SKID_BENCH_OURS=PROGRAM runs another build's skid_bench_download as ours.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/hash.h"
#include "base/tempdir.h"
#include "child.h"
#include "platform/http.h"
#include "release/release.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using skid::bench::median;
using skid::bench::run;

namespace {

// Bytes that look random: a 2 MiB xorshift block read at a shift per MiB,
// so that no two MiB of the file are the same.
constexpr size_t kBlock = 1 << 20;
void fill(std::int64_t offset, char* out, size_t n) {
  static const std::string p = [] {
    std::string s(2 * kBlock, '\0');
    std::uint64_t x = 0x9e3779b97f4a7c15ull;
    for (auto& c : s) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      c = static_cast<char>(x);
    }
    return s;
  }();
  while (n > 0) {
    std::int64_t mib = offset / kBlock;
    size_t within = static_cast<size_t>(offset % kBlock);
    size_t shift = static_cast<size_t>((mib * 7919) % kBlock);
    size_t take = std::min(n, kBlock - within);
    std::memcpy(out, p.data() + shift + within, take);
    out += take;
    offset += static_cast<std::int64_t>(take);
    n -= take;
  }
}

// Writes the file and returns its SHA-256.
std::string makeFile(const fs::path& path, std::int64_t size) {
  std::ofstream out(path, std::ios::binary);
  skid::Digest d = skid::Digest::sha256();
  std::vector<char> buf(kBlock);
  for (std::int64_t off = 0; off < size;) {
    size_t n = static_cast<size_t>(std::min<std::int64_t>(size - off, kBlock));
    fill(off, buf.data(), n);
    out.write(buf.data(), static_cast<std::streamsize>(n));
    d.update(buf.data(), n);
    off += static_cast<std::int64_t>(n);
  }
  return d.hex();
}

// The file's bytes in memory: its pages in the page cache, mapped. Unlike a
// copy on the heap, a mapping of a file doesn't count towards the resident
// memory of the children this process starts.
std::string_view mapFile(const fs::path& path) {
  int fd = open(path.c_str(), O_RDONLY);
  size_t size = fs::file_size(path);
  void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
  close(fd);
  if (p == MAP_FAILED) return {};
  return {static_cast<const char*>(p), size};
}

// Seconds of the bare hash loop over the bytes in memory.
double hashSeconds(std::string_view bytes) {
  auto start = Clock::now();
  skid::Digest d = skid::Digest::sha256();
  for (size_t off = 0; off < bytes.size(); off += kBlock) d.update(bytes.data() + off, std::min(kBlock, bytes.size() - off));
  d.hex();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int fetchChild(const std::string& url, std::int64_t size, const std::string& sha, const std::string& dest) {
  skid::release::Asset a{"bench.bin", url, size, sha};
  skid::Error err = skid::release::Fetch(skid::Context(), a, dest, [](double) {});
  if (err) {
    std::fprintf(stderr, "fetch: %s\n", err.text().c_str());
    return 1;
  }
  return 0;
}

// The bytes the dropping file server has sent so far (its /sent).
long long sentBy(const std::string& fileUrl) {
  skid::http::Request req;
  req.url = fileUrl.substr(0, fileUrl.rfind('/')) + "/sent";
  auto resp = skid::http::send(std::move(req));
  if (!resp || resp->status != 200) return -1;
  auto text = resp->readAll();
  return text ? std::atoll(text->c_str()) : -1;
}

struct Way {
  const char* name;
  std::vector<std::string> args;
  std::vector<double> seconds;
  std::vector<double> cpuSeconds;
};

// Everything written so far on its way to the disk, then the same pause
// before every measurement: freed pages go back to the virtual machine's
// host after a moment, and fresh ones cost more to write.
void settle() {
  ::sync();
  std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "fetch")
    return fetchChild(argv[2], std::atoll(argv[3]), argv[4], argv[5]);

  std::int64_t sizeMB = argc > 1 ? std::atoll(argv[1]) : 1024;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  std::int64_t size = sizeMB << 20;
  const double mb = static_cast<double>(size) / 1e6;

  auto tmp = skid::TempDir::make("", "skid-bench-download-*");
  if (!tmp) {
    std::fprintf(stderr, "%s\n", tmp.error().text().c_str());
    return 1;
  }
  fs::path source = tmp->path() / "source.bin";
  std::string dest = (tmp->path() / "bench.bin").string();
  std::fprintf(stderr, "preparing %lld MiB ...\n", static_cast<long long>(sizeMB));
  std::string sha = makeFile(source, size);

  fs::path self = fs::canonical("/proc/self/exe");
  skid::bench::Server server({(self.parent_path() / "skid_bench_file_server").string(), source.string()});
  const std::string url = server.firstLine();
  if (url.empty()) {
    std::fprintf(stderr, "the file server didn't start\n");
    return 1;
  }

  // The same file through a host that cuts the connection every 8 MiB.
  skid::bench::Server dropping({(self.parent_path() / "skid_bench_file_server").string(), source.string(),
                                std::to_string(8 << 20)});
  const std::string droppingUrl = dropping.firstLine();
  if (droppingUrl.empty()) {
    std::fprintf(stderr, "the dropping file server didn't start\n");
    return 1;
  }

  std::vector<Way> ways = {
      {"curl_null", {"curl", "-s", "-f", "-o", "/dev/null", url}, {}},
      {"curl_file_openssl",
       {"bash", "-c", "curl -s -f -o \"$1\" \"$2\" && openssl dgst -sha256 \"$1\"", "-", dest, url},
       {}},
      {"curl_tee_openssl",
       {"bash", "-o", "pipefail", "-c", "curl -s -f \"$2\" | tee \"$1\" | openssl dgst -sha256", "-", dest, url},
       {}},
      {"ours_drops", {self.string(), "fetch", droppingUrl, std::to_string(size), sha, dest}, {}},
      {"ours", {self.string(), "fetch", url, std::to_string(size), sha, dest}, {}},
  };
  // SKID_BENCH_OURS: another build's skid_bench_download to run as ours, so
  // that two builds compare under the same conditions.
  if (const char* other = std::getenv("SKID_BENCH_OURS"); other && *other) ways.back().args[0] = other;
  // Held for the whole run: memory given back to the system between ways
  // would make the next one's page-cache pages dearer (see below).
  const std::string_view bytes = mapFile(source);
  if (bytes.size() != static_cast<size_t>(size)) {
    std::fprintf(stderr, "can't map %s\n", source.c_str());
    return 1;
  }
  hashSeconds(bytes);  // every page touched once before timing
  std::vector<double> limit;
  long peakKiB = 0;
  std::printf("load %s\n", skid::bench::load().c_str());
  const double gib = static_cast<double>(size) / (1 << 30);
  for (int i = 0; i < rounds; ++i) {
    settle();
    limit.push_back(hashSeconds(bytes));
    std::printf("round %d: limit %.0f", i + 1, mb / limit.back());
    // Each round starts with another way: the cost of fresh page-cache
    // pages on this machine depends on what ran just before.
    for (size_t k = 0; k < ways.size(); ++k) {
      Way& w = ways[(k + static_cast<size_t>(i)) % ways.size()];
      settle();
      auto u = run(w.args);
      bool wrote = w.args[0] != "curl";
      if (!u.ok || (wrote && static_cast<std::int64_t>(fs::file_size(dest)) != size)) {
        std::printf("\n%s failed\n", w.name);
        return 1;
      }
      if (wrote) fs::remove(dest);
      w.seconds.push_back(u.wall);
      w.cpuSeconds.push_back(u.user + u.sys);
      if (w.name == std::string("ours")) peakKiB = std::max(peakKiB, u.maxRssKiB);
      std::printf(", %s %.0f (%.2f)", w.name, mb / u.wall, (u.user + u.sys) / gib);
    }
    std::printf(" MB/s (CPU s/GiB)\n");
    std::fflush(stdout);
  }
  std::printf("load %s\n", skid::bench::load().c_str());

  double limitMBs = mb / median(limit);
  // The hash loop is all CPU: its seconds are its CPU seconds.
  std::printf("size_mb=%lld rounds=%d limit_mb_s=%.0f limit_cpu_s_gib=%.2f", static_cast<long long>(sizeMB), rounds,
              limitMBs, median(limit) / gib);
  double tools = 0, ours = 0;
  for (auto& w : ways) {
    double v = mb / median(w.seconds);
    std::printf(" %s_mb_s=%.0f %s_cpu_s_gib=%.2f", w.name, v, w.name, median(w.cpuSeconds) / gib);
    if (w.name == std::string("ours")) ours = v;
    else if (w.name != std::string("curl_null") && w.name != std::string("ours_drops")) tools = std::max(tools, v);
  }
  double drops = mb / median(ways[ways.size() - 2].seconds);
  // What the dropping host sent over all rounds, against the file's size
  // as many times.
  double fetched = static_cast<double>(sentBy(droppingUrl)) / (static_cast<double>(size) * rounds);
  std::printf("\nratio_limit=%.2f ratio_tools=%.2f rss_mb=%.1f drops_fetched_ratio=%.3f drops_speed_ratio=%.2f\n",
              ours / limitMBs, ours / tools, peakKiB / 1024.0, fetched, drops / ours);
  return 0;
}
