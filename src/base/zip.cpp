// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/zip.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace skid {
namespace {

const Error ErrFormat = newError("zip: not a valid zip file");
const Error ErrChecksum = newError("zip: checksum error");
const Error ErrSize = newError("zip: entry size doesn't match its content");

constexpr std::uint32_t sigLocal = 0x04034b50, sigCentral = 0x02014b50, sigEnd = 0x06054b50,
                        sigEnd64 = 0x06064b50, sigLocator64 = 0x07064b50;
constexpr size_t endSize = 22, locatorSize = 20, end64Size = 56, centralSize = 46, localSize = 30;

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t le32(const unsigned char* p) { return le16(p) | static_cast<std::uint32_t>(le16(p + 2)) << 16; }
std::uint64_t le64(const unsigned char* p) { return le32(p) | static_cast<std::uint64_t>(le32(p + 4)) << 32; }

// Reads exactly n bytes at offset; false when the file is shorter.
bool readAt(std::ifstream& in, std::uint64_t offset, void* out, size_t n) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
  return static_cast<size_t>(in.gcount()) == n;
}

Error formatError(const std::string& detail) { return errorf("%w (%s)", ErrFormat, detail); }

// Fills the 64-bit fields that the entry's Zip64 extra field carries.
void applyZip64(ZipEntry& e, const unsigned char* extra, size_t len, bool needSize, bool needCompressed,
                bool needOffset) {
  while (len >= 4) {
    std::uint16_t id = le16(extra), size = le16(extra + 2);
    extra += 4;
    len -= 4;
    if (size > len) return;
    if (id == 0x0001) {
      const unsigned char* p = extra;
      size_t left = size;
      auto take = [&](bool need, std::uint64_t& field) {
        if (!need || left < 8) return;
        field = le64(p);
        p += 8;
        left -= 8;
      };
      take(needSize, e.size);
      take(needCompressed, e.compressedSize);
      take(needOffset, e.headerOffset);
      return;
    }
    extra += size;
    len -= size;
  }
}

class EntryReader : public ZipEntryReader {
 public:
  EntryReader(std::ifstream in, const ZipEntry& e, std::uint64_t dataStart)
      : in_(std::move(in)), entry_(e), remaining_(e.compressedSize) {
    in_.seekg(static_cast<std::streamoff>(dataStart));
    if (e.method == 8) {
      std::memset(&z_, 0, sizeof z_);
      inflating_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK;
    }
  }
  ~EntryReader() override {
    if (inflating_) inflateEnd(&z_);
  }

  Result<size_t> read(char* out, size_t size) override {
    if (failed_) return failure(failed_);
    if (size == 0) return 0;
    Result<size_t> r = entry_.method == 0 ? readStored(out, size) : readDeflated(out, size);
    if (!r) return fail(r.error());
    produced_ += *r;
    crc_ = static_cast<std::uint32_t>(crc32_z(crc_, reinterpret_cast<const Bytef*>(out), *r));
    if (produced_ > entry_.size) return fail(ErrSize);
    if (*r == 0) {
      if (produced_ != entry_.size) return fail(ErrSize);
      if (crc_ != entry_.crc32) return fail(ErrChecksum);
    }
    return r;
  }

 private:
  Failure fail(Error e) {
    failed_ = e;
    return failure(e);
  }

  Result<size_t> readRaw(char* out, size_t size) {
    size_t n = static_cast<size_t>(std::min<std::uint64_t>(size, remaining_));
    if (n == 0) return 0;
    in_.read(out, static_cast<std::streamsize>(n));
    if (static_cast<size_t>(in_.gcount()) != n) return failure(newError("zip: unexpected end of archive"));
    remaining_ -= n;
    return n;
  }

  Result<size_t> readStored(char* out, size_t size) { return readRaw(out, size); }

  Result<size_t> readDeflated(char* out, size_t size) {
    if (!inflating_) return failure(newError("zip: couldn't start inflating"));
    if (streamEnd_) return 0;
    z_.next_out = reinterpret_cast<Bytef*>(out);
    // zlib counts in uInt: one call fills at most 1 GiB of a larger buffer.
    const size_t room = std::min<size_t>(size, 1u << 30);
    z_.avail_out = static_cast<uInt>(room);
    while (z_.avail_out > 0) {
      if (z_.avail_in == 0) {
        auto n = readRaw(input_.data(), input_.size());
        if (!n) return failure(n.error());
        z_.next_in = reinterpret_cast<Bytef*>(input_.data());
        z_.avail_in = static_cast<uInt>(*n);
      }
      uInt before = z_.avail_out;
      int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        streamEnd_ = true;
        break;
      }
      if (rc != Z_OK && !(rc == Z_BUF_ERROR && z_.avail_out != before))
        return failure(errorf("zip: damaged deflate data (%s)", z_.msg ? z_.msg : "no progress"));
      if (z_.avail_in == 0 && remaining_ == 0 && z_.avail_out == before)
        return failure(newError("zip: deflate data ends early"));
      if (z_.avail_out != before) break;  // hand over what we have
    }
    return room - z_.avail_out;
  }

  std::ifstream in_;
  ZipEntry entry_;
  std::uint64_t remaining_;
  std::uint64_t produced_ = 0;
  std::uint32_t crc_ = 0;
  z_stream z_{};
  bool inflating_ = false;
  bool streamEnd_ = false;
  Error failed_;
  std::array<char, 64 * 1024> input_{};
};

}  // namespace

namespace {

// Where the end records put the central directory. `base` is the number of
// bytes in front of the archive proper (a self-extracting stub, say) that
// the recorded offsets don't count.
struct Directory {
  std::uint64_t count = 0, size = 0, offset = 0, base = 0;
};

// The end record's offsets in the last 64 KiB + 22 bytes (its comment is at
// most 64 KiB), best first: those whose comment ends exactly at the end of
// the file, then those whose comment merely fits; each group from the back.
// A comment may hold the end record's signature itself, so the caller tries
// each in turn until one leads to a central directory.
std::vector<std::int64_t> endCandidates(const std::vector<unsigned char>& tail) {
  std::vector<std::int64_t> exact, fits;
  for (std::int64_t i = static_cast<std::int64_t>(tail.size() - endSize); i >= 0; --i) {
    if (le32(&tail[i]) != sigEnd) continue;
    std::uint64_t reach = static_cast<std::uint64_t>(i) + endSize + le16(&tail[i + 20]);
    if (reach == tail.size()) exact.push_back(i);
    else if (reach < tail.size()) fits.push_back(i);
  }
  exact.insert(exact.end(), fits.begin(), fits.end());
  return exact;
}

// The directory that the end record at endOffset describes, with the Zip64
// records where a locator precedes it.
Result<Directory> directoryOf(std::ifstream& in, const unsigned char* end, std::uint64_t endOffset) {
  Directory d{le16(end + 10), le32(end + 12), le32(end + 16), 0};
  std::uint64_t recordAt = endOffset;  // where the directory's end record really is
  unsigned char loc[locatorSize];
  if (endOffset >= locatorSize && readAt(in, endOffset - locatorSize, loc, sizeof loc) && le32(loc) == sigLocator64) {
    // The locator's offset doesn't count bytes in front of the archive; the
    // record then sits right before the locator.
    unsigned char rec[end64Size];
    std::uint64_t recorded = le64(loc + 8), before = endOffset - locatorSize - std::min<std::uint64_t>(endOffset - locatorSize, end64Size);
    bool found = false;
    for (std::uint64_t at : {recorded, before}) {
      if (readAt(in, at, rec, sizeof rec) && le32(rec) == sigEnd64) {
        recordAt = at;
        found = true;
        break;
      }
    }
    if (!found) return failure(formatError("bad zip64 end record"));
    d.count = le64(rec + 32);
    d.size = le64(rec + 40);
    d.offset = le64(rec + 48);
  }
  if (d.offset <= recordAt && d.size <= recordAt - d.offset) d.base = recordAt - d.size - d.offset;
  return d;
}

}  // namespace

Result<ZipArchive> ZipArchive::open(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return failure(systemError("open", path.string(), errno ? errno : ENOENT));
  std::error_code ec;
  std::uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) return failure(systemError("stat", path.string(), ec));
  if (size < endSize) return failure(formatError("too short"));

  std::uint64_t tailSize = std::min<std::uint64_t>(size, 65535 + endSize);
  std::vector<unsigned char> tail(tailSize);
  if (!readAt(in, size - tailSize, tail.data(), tail.size())) return failure(formatError("unreadable end"));
  auto candidates = endCandidates(tail);
  if (candidates.empty()) return failure(formatError("no end of central directory"));

  // A signature in a comment can also read as the end of an empty archive,
  // so an archive with entries wins over an empty one. The first
  // candidate's error is the one worth telling.
  Error first;
  std::optional<ZipArchive> empty;
  for (std::int64_t at : candidates) {
    auto zip = readDirectory(in, path, size, &tail[at], size - tailSize + static_cast<std::uint64_t>(at));
    if (zip && !zip->entries_.empty()) return zip;
    if (zip && !empty) empty = std::move(*zip);
    if (!zip && !first) first = zip.error();
  }
  if (empty) return std::move(*empty);
  return failure(first);
}

Result<ZipArchive> ZipArchive::readDirectory(std::ifstream& in, const std::filesystem::path& path, std::uint64_t size,
                                             const unsigned char* end, std::uint64_t endOffset) {
  auto where = directoryOf(in, end, endOffset);
  if (!where) return failure(where.error());
  Directory d = *where;
  if (d.offset > size || d.size > size - d.offset) return failure(formatError("directory past the end"));
  if (d.count > d.size / centralSize) return failure(formatError("entry count too large"));

  // Offsets count from the archive's start, which is the file's start unless
  // something was put in front: trust the shift only where the directory
  // really is, and an unshifted directory that is where it says.
  std::vector<unsigned char> dir(static_cast<size_t>(d.size));
  auto dirAt = [&](std::uint64_t base) {
    return d.offset + base <= size && d.size <= size - d.offset - base && readAt(in, d.offset + base, dir.data(), dir.size()) &&
           (d.count == 0 || (dir.size() >= 4 && le32(dir.data()) == sigCentral));
  };
  if (!dirAt(0)) {
    if (d.base == 0 || !dirAt(d.base)) return failure(formatError("unreadable directory"));
  } else {
    d.base = 0;
  }

  ZipArchive zip;
  zip.path_ = path;
  zip.fileSize_ = size;
  size_t pos = 0;
  for (std::uint64_t i = 0; i < d.count; ++i) {
    if (pos + centralSize > dir.size() || le32(&dir[pos]) != sigCentral)
      return failure(formatError("bad directory entry"));
    const unsigned char* h = &dir[pos];
    size_t nameLen = le16(h + 28), extraLen = le16(h + 30), commentLen = le16(h + 32);
    if (pos + centralSize + nameLen + extraLen + commentLen > dir.size())
      return failure(formatError("directory entry past the directory"));
    ZipEntry e;
    e.flags = le16(h + 8);
    e.method = le16(h + 10);
    e.crc32 = le32(h + 16);
    e.compressedSize = le32(h + 20);
    e.size = le32(h + 24);
    e.headerOffset = le32(h + 42);
    e.name.assign(reinterpret_cast<const char*>(h + centralSize), nameLen);
    applyZip64(e, h + centralSize + nameLen, extraLen, e.size == 0xFFFFFFFF, e.compressedSize == 0xFFFFFFFF,
               e.headerOffset == 0xFFFFFFFF);
    e.headerOffset += d.base;
    zip.entries_.push_back(std::move(e));
    pos += centralSize + nameLen + extraLen + commentLen;
  }
  return zip;
}

Result<std::unique_ptr<ZipEntryReader>> ZipArchive::openEntry(const ZipEntry& e) const {
  if (e.flags & 0x1) return failure(errorf("zip: %s is encrypted", e.name));
  if (e.method != 0 && e.method != 8) return failure(errorf("zip: %s uses unsupported compression method %d", e.name, e.method));
  if (e.method == 0 && e.compressedSize != e.size) return failure(formatError("stored entry sizes differ"));
  std::ifstream in(path_, std::ios::binary);
  if (!in) return failure(systemError("open", path_.string(), errno ? errno : ENOENT));
  unsigned char h[localSize];
  if (e.headerOffset > fileSize_ || !readAt(in, e.headerOffset, h, sizeof h) || le32(h) != sigLocal)
    return failure(formatError("bad local header of " + e.name));
  std::uint64_t dataStart = e.headerOffset + localSize + le16(h + 26) + le16(h + 28);
  if (dataStart > fileSize_ || e.compressedSize > fileSize_ - dataStart)
    return failure(formatError("data of " + e.name + " runs past the archive"));
  return std::make_unique<EntryReader>(std::move(in), e, dataStart);
}

}  // namespace skid
