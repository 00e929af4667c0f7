// The checked download (release::Fetch: size and SHA-256) against the curl
// command-line tool writing to /dev/null, both fetching the same generated
// file of 1 GiB from a loopback cpp-httplib server with Content-Length.
//
// The server runs in this process; each download runs in a child process
// of its own (this program with "fetch", and curl), so that the peak
// resident memory reported is the download's alone. Both are run
// alternately, best time of each kept. Last line:
//   ratio=<ours/curl throughput> rss_mb=<peak resident MiB of our download>
//
// skid_bench_download [SIZE_MB [ROUNDS]]              (default 1024 MiB, 3 rounds)
// skid_bench_download fetch URL SIZE SHA256 DEST      (the child)
// Environment: SKID_BENCH_DEST=/dev/null leaves the disk out of our side;
// SKID_BENCH_VERBOSE=1 prints each child's wall, user and system time.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/hash.h"
#include "base/tempdir.h"
#include "file_host.h"
#include "release/release.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A 1 MiB block of bytes that look random; the file is the block repeated
// with a shift per MiB, so no two MiB are the same.
constexpr size_t kBlock = 1 << 20;
const std::string& pattern() {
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
  return p;
}
void fill(std::int64_t offset, char* out, size_t n) {
  const std::string& p = pattern();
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

std::string digestOf(std::int64_t size) {
  skid::Digest d = skid::Digest::sha256();
  std::vector<char> buf(kBlock);
  for (std::int64_t off = 0; off < size;) {
    size_t n = static_cast<size_t>(std::min<std::int64_t>(size - off, kBlock));
    fill(off, buf.data(), n);
    d.update(buf.data(), n);
    off += static_cast<std::int64_t>(n);
  }
  return d.hex();
}

// Runs argv, returns (seconds, peak RSS in KiB), or a negative time on failure.
std::pair<double, long> run(const std::vector<std::string>& args) {
  // Built before fork: the server's threads may hold the allocator's lock.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (std::getenv("SKID_BENCH_VERBOSE"))
    std::fprintf(stderr, "%s: wall %.2f s, user %.2f s, sys %.2f s\n", args[0].c_str(), seconds,
                 usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6, usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, 0};
  return {seconds, usage.ru_maxrss};
}

int fetchChild(const std::string& url, std::int64_t size, const std::string& sha, const std::string& dest) {
  skid::release::Asset a{"bench.bin", url, size, sha};
  int reports = 0;
  skid::Error err = skid::release::Fetch(skid::Context(), a, dest, [&](double) { ++reports; });
  if (err) {
    std::fprintf(stderr, "fetch: %s\n", err.text().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "fetch")
    return fetchChild(argv[2], std::atoll(argv[3]), argv[4], argv[5]);

  std::int64_t sizeMB = argc > 1 ? std::atoll(argv[1]) : 1024;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  std::int64_t size = sizeMB << 20;

  std::fprintf(stderr, "preparing %lld MiB ...\n", static_cast<long long>(sizeMB));
  std::string sha = digestOf(size);
  skid::testing::FileHost host;
  skid::testing::Route route;
  route.size = size;
  route.fill = fill;
  host.put("/bench.bin", route);
  std::string url = host.url("/bench.bin");

  auto tmp = skid::TempDir::make("", "skid-bench-download-*");
  if (!tmp) {
    std::fprintf(stderr, "%s\n", tmp.error().text().c_str());
    return 1;
  }
  // SKID_BENCH_DEST: another destination (/dev/null, say, to leave the disk out).
  const char* destEnv = std::getenv("SKID_BENCH_DEST");
  std::string dest = destEnv && *destEnv ? destEnv : (tmp->path() / "bench.bin").string();
  bool regular = !destEnv || !*destEnv;
  std::string self = fs::canonical("/proc/self/exe").string();

  double bestOurs = 1e99, bestCurl = 1e99;
  long peakKiB = 0;
  for (int i = 0; i < rounds; ++i) {
    auto [tc, rc] = run({"curl", "-s", "-f", "-o", "/dev/null", url});
    auto [to, ro] = run({self, "fetch", url, std::to_string(size), sha, dest});
    if (tc < 0 || to < 0) {
      std::fprintf(stderr, "a download failed (curl %.2f s, ours %.2f s)\n", tc, to);
      return 1;
    }
    if (regular) {
      if (static_cast<std::int64_t>(fs::file_size(dest)) != size) {
        std::fprintf(stderr, "the downloaded file has the wrong size\n");
        return 1;
      }
      fs::remove(dest);
    }
    bestCurl = std::min(bestCurl, tc);
    bestOurs = std::min(bestOurs, to);
    peakKiB = std::max(peakKiB, ro);
    std::printf("round %d: curl %.0f MB/s, ours %.0f MB/s (rss %.1f MiB)\n", i + 1, size / tc / 1e6, size / to / 1e6,
                ro / 1024.0);
    std::fflush(stdout);
  }
  std::printf("size_mb=%lld curl_mb_s=%.0f ours_mb_s=%.0f\n", static_cast<long long>(sizeMB), size / bestCurl / 1e6,
              size / bestOurs / 1e6);
  std::printf("ratio=%.2f rss_mb=%.1f\n", bestCurl / bestOurs, peakKiB / 1024.0);
  return 0;
}
