// Checked downloads: one pass over the body feeds the file, the SHA-256 and
// the progress counter. The hash runs on a thread of its own (digestThread),
// fed with the blocks already written, so that receiving, writing and hashing
// overlap and each byte is copied once out of the answer.
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "base/hash.h"
#include "base/startup_log.h"
#include "base/step_hook_internal.h"
#include "platform/http.h"
#include "release/download_digest.h"
#include "release/download_internal.h"
#include "release/release.h"

namespace skid::release {

namespace fs = std::filesystem;

namespace {

// Blocks move from the answer to the file and on to the hash; with a few of
// them the three overlap, and memory stays flat.
constexpr size_t queuedBlocks = 4;
// The progress counter takes the bytes in steps of at most this many.
constexpr size_t progressStep = 32 * 1024;

// UTF-8 text → path (wide on Windows).
fs::path toPath(const std::string& utf8) {
  try {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
  } catch (...) {
    return fs::path(utf8);
  }
}

int errnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// The announced length, or 0 when there is none or it can't be read.
std::int64_t announcedLength(const http::Response& resp) {
  auto v = resp.header("Content-Length");
  if (!v) return 0;
  std::int64_t n = 0;
  auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
  if (ec != std::errc() || end != v->data() + v->size()) return 0;
  return n;
}

}  // namespace

void counter::write(std::size_t size) {
  n += static_cast<std::int64_t>(size);
  if (total > 0 && progress) progress(static_cast<double>(n) * 0.9 / static_cast<double>(total));
}

Error get(const Context& ctx, const Asset& asset, const std::string& dest, const Progress& progress) {
  http::Request req;
  req.url = asset.URL;
  req.ctx = ctx;
  auto resp = http::send(std::move(req));
  if (!resp) return resp.error();
  // resp owns the body: it is closed when resp goes, on every way out.
  if (resp->status != 200) return errorf("download answered HTTP %d", resp->status);

  fs::path path = toPath(dest);
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return systemError("open", dest, errnoOr(EACCES));

  // At most Size + 1 bytes, so an oversized body fails the size test
  // instead of being cut to fit.
  std::int64_t limit = -1;
  if (asset.Size > 0)
    limit = asset.Size < std::numeric_limits<std::int64_t>::max() ? asset.Size + 1 : asset.Size;

  counter count{0, announcedLength(*resp), progress};
  digestThread digest(queuedBlocks);
  std::int64_t copied = 0;
  Error copyErr;
  while (limit < 0 || copied < limit) {
    // The answer's buffered bytes, swapped in without a copy; the block is
    // written, then handed to the hash, which gives its storage back.
    std::string block = digest.take();
    auto got = resp->readChunk(block);
    if (!got || *got == 0) {
      if (!got) copyErr = got.error();
      break;
    }
    size_t n = *got;
    if (limit >= 0) n = static_cast<size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), limit - copied));
    errno = 0;
    if (!out.write(block.data(), static_cast<std::streamsize>(n))) {
      copyErr = systemError("write", dest, errnoOr(EIO));
      break;
    }
    digest.hash(std::move(block), n);
    stephook::at("download: block written");
    // Progress in steps of at most 32 KiB, as if the block had come in
    // pieces of that size.
    for (size_t done = 0; done < n; done += progressStep) count.write(std::min(progressStep, n - done));
    copied += static_cast<std::int64_t>(n);
  }
  errno = 0;
  out.close();
  Error err = copyErr;
  if (!err && out.fail()) err = systemError("close", dest, errnoOr(EIO));
  if (err) return err;

  if (!asset.SHA256.empty() && (copied != asset.Size || digest.hex() != asset.SHA256))
    return errorf("the download of %s doesn't match the release (size or SHA-256) and was deleted", asset.Name);
  return {};
}

Error download(const Context& ctx, const Asset& asset, const std::string& dest, const Progress& progress) {
  Error err = get(ctx, asset, dest, progress);
  std::error_code ignored;
  if (err) fs::remove(toPath(dest), ignored);
  // One line per download; resumed bytes join it once downloads resume.
  startup_log::write("download " + startup_log::withoutQuery(asset.URL) +
                     (err ? ": " + err.text() : ": " + std::to_string(fs::file_size(toPath(dest), ignored)) + " bytes"));
  return err;
}

Error Fetch(const Context& ctx, const Asset& asset, const std::string& dest, const Progress& progress) {
  if (Error e = download(ctx, asset, dest, progress)) return e;
  if (progress) progress(1);
  return {};
}

Error Download(const Context& ctx, const std::string& url, const std::string& dest, const Progress& progress) {
  Asset a;
  a.URL = url;
  return Fetch(ctx, a, dest, progress);
}

}  // namespace skid::release
