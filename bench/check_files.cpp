// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Benchmark of the game file check: checks a generated folder of 2 GB (read
// from the page cache) and hashes the same files with a bare 32 KiB read
// loop into SHA-256 from the same library, then prints
//   ratio=<check speed / bare speed> rss_mb=<peak resident MB> reports=<progress reports>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/hash.h"
#include "local/verify.h"
#include "local/verify_internal.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint64_t totalBytes = 2ull << 30;

// Writes the folder once (kept between runs) and returns its manifest.
std::string prepare(const fs::path& dir) {
  const std::uint64_t sizes[] = {900ull << 20, 600ull << 20, 300ull << 20, 150ull << 20, 98ull << 20};
  std::string manifest;
  std::vector<char> block(1 << 20);
  int index = 0;
  std::uint64_t written = 0;
  for (std::uint64_t size : sizes) {
    fs::path file = dir / "cache" / ("part" + std::to_string(index++) + ".pak");
    bool fresh = !fs::exists(file) || fs::file_size(file) != size;
    if (fresh) fs::create_directories(file.parent_path());
    std::ofstream out;
    if (fresh) out.open(file, std::ios::binary | std::ios::trunc);
    skid::Digest d = skid::Digest::sha256();
    std::uint64_t x = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(index);
    for (std::uint64_t done = 0; done < size; done += block.size()) {
      for (size_t i = 0; i < block.size(); i += 8) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        std::memcpy(&block[i], &x, 8);
      }
      size_t n = static_cast<size_t>(std::min<std::uint64_t>(block.size(), size - done));
      d.update(block.data(), n);
      if (fresh) out.write(block.data(), static_cast<std::streamsize>(n));
    }
    manifest += d.hex() + " " + std::to_string(size) + " game/" + fs::relative(file, dir).generic_string() + "\n";
    written += size;
  }
  (void)written;
  return manifest;
}

double bare(const fs::path& dir) {
  auto start = Clock::now();
  std::vector<char> buf(32 * 1024);
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    skid::Digest d = skid::Digest::sha256();
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
      d.update(buf.data(), static_cast<size_t>(in.gcount()));
    (void)d.hex();
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = argc > 1 ? argv[1] : fs::temp_directory_path() / "skid-bench-check";
  std::string manifest = prepare(dir);
  bare(dir);  // warm the page cache

  double bestBare = 1e9, bestCheck = 1e9;
  int reports = 0;
  for (int round = 0; round < 3; ++round) {
    bestBare = std::min(bestBare, bare(dir));
    int n = 0;
    auto start = Clock::now();
    auto bad = skid::local::checkFiles(skid::Context(), manifest, dir.string(), "", [&](double) { ++n; });
    bestCheck = std::min(bestCheck, std::chrono::duration<double>(Clock::now() - start).count());
    if (!bad || !bad->empty()) {
      std::fprintf(stderr, "check failed: %s\n", bad ? "bad files reported" : bad.error().text().c_str());
      return 1;
    }
    reports = n;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("bytes=%llu bare_s=%.3f check_s=%.3f bare_mb_s=%.0f check_mb_s=%.0f\n",
              static_cast<unsigned long long>(totalBytes), bestBare, bestCheck, totalBytes / 1048576.0 / bestBare,
              totalBytes / 1048576.0 / bestCheck);
  std::printf("ratio=%.3f rss_mb=%.1f reports=%d\n", bestBare / bestCheck, usage.ru_maxrss / 1024.0, reports);
  return 0;
}
