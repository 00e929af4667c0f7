// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/verify.h"
#include "local/verify_internal.h"

#include <array>
#include <filesystem>

#include "base/files.h"
#include "base/fsio.h"
#include "base/hash.h"
#include "local/discovery.h"

namespace skid::local {

namespace {
constexpr size_t blockSize = 32 * 1024;
}

Result<size_t> ctxReader::Read(char* buffer, size_t size) {
  if (Error e = ctx.err()) return failure(e);
  r->read(buffer, static_cast<std::streamsize>(size));
  auto got = static_cast<size_t>(r->gcount());
  if (got == 0 && r->bad()) return failure(newError("read failed"));
  n += static_cast<std::int64_t>(got);
  if (tick) tick(n);
  return got;
}

Result<bool> fileMatches(const Context& ctx, const std::string& path, const std::string& sum, std::int64_t size,
                         const Tick& tick) {
  if (Error e = ctx.err()) return failure(e);
  auto p = fsio::toPath(path);
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::error_code ec;
  auto actual = std::filesystem::file_size(p, ec);
  if (ec || static_cast<std::int64_t>(actual) != size) return false;

  ctxReader reader{ctx, &in, 0, tick};
  Digest digest = Digest::sha256();
  std::array<char, blockSize> buffer;
  for (;;) {
    auto n = reader.Read(buffer.data(), buffer.size());
    if (!n) {
      if (Error e = ctx.err()) return failure(e);
      return false;
    }
    if (*n == 0) break;
    digest.update(buffer.data(), *n);
  }
  return digest.hex() == sum;
}

Result<bool> entryMatches(const Context& ctx, const manifestEntry& entry, const std::string& gameDir,
                          const std::string& libDir, const Tick& tick) {
  for (const auto& candidate : entry) {
    size_t slash = candidate.path.find('/');
    std::string root = candidate.path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : candidate.path.substr(slash + 1);
    std::string base = gameDir;
    if (root == "dlls") {
      if (libDir.empty()) return true;
      base = libDir;
    }
    auto match = fileMatches(ctx, fsio::join(base, rest), candidate.sum, candidate.size, tick);
    if (!match) return match;
    if (*match) return true;
  }
  return false;
}

Result<std::vector<std::string>> checkFiles(const Context& ctx, std::string_view manifest, const std::string& gameDir,
                                            const std::string& libDir, const Progress& progress) {
  auto entries = parseManifest(manifest);
  if (!entries) return failure(entries.error());
  double total = 0, done = 0, last = -1;
  for (const auto& e : *entries) total += static_cast<double>(e.front().size);
  Tick tick = [&](std::int64_t n) {
    double x = (done + static_cast<double>(n)) / total;
    if (x - last >= 0.005) {
      last = x;
      if (progress) progress(x);
    }
  };
  std::vector<std::string> bad;
  for (const auto& e : *entries) {
    auto ok = entryMatches(ctx, e, gameDir, libDir, tick);
    if (!ok) return failure(ok.error());
    if (!*ok) bad.push_back(e.front().path);
    done += static_cast<double>(e.front().size);
  }
  if (progress) progress(1);
  return bad;
}

Result<std::vector<std::string>> CheckFiles(const Context& ctx, const Progress& progress) {
  // No folder is no folder: joined onto "", the manifest's paths would
  // check the launcher's working folder.
  const std::string dir = GameDir();
  if (dir.empty()) return failure(newError(noGameDir));
  return checkFiles(ctx, gameManifest(), dir, "", progress);
}

std::string fileSHA256(const std::string& path) {
  std::ifstream in(fsio::toPath(path), std::ios::binary);
  if (!in) return "";
  Digest digest = Digest::sha256();
  std::array<char, blockSize> buffer;
  while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0)
    digest.update(buffer.data(), static_cast<size_t>(in.gcount()));
  if (in.bad()) return "";
  return digest.hex();
}

std::string gitBlobID(std::string_view bytes) {
  Digest d = Digest::sha1();
  d.update("blob " + std::to_string(bytes.size()));
  d.update("\0", 1);
  d.update(bytes);
  return d.hex();
}

std::pair<std::vector<std::string>, std::vector<std::string>> splitBadFiles(const std::vector<std::string>& bad) {
  std::vector<std::string> update, disc;
  for (auto path : bad) {
    if (path.starts_with("game/")) path.erase(0, 5);
    (containsFold(update12Files, path) ? update : disc).push_back(path);
  }
  return {update, disc};
}

bool OnlyUpdateFiles(const std::vector<std::string>& bad) { return !bad.empty() && splitBadFiles(bad).second.empty(); }

std::string SkidVersion(const std::string& dir) {
  if (dir.empty()) return "";
  std::string exe = fsio::join(dir, "Skid.exe");
  if (!exists(exe)) return "";
  std::string d = fileSHA256(exe);
  if (auto entries = parseManifest(gameManifest())) {
    for (const auto& entry : *entries)
      for (const auto& f : entry)
        if (f.path == "game/Skid.exe" && f.sum == d) return "1.2";
  }
  if (d == skid10Digest()) return "1.0";
  return "unknown";
}

}  // namespace skid::local
