// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "zip_maker.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "base/json.h"

#ifdef _WIN32
#include <zlib.h>

#include <cstdint>
#endif

namespace skid::testing {

#ifdef _WIN32
// No Python under Wine: the zips are written here with zlib's deflate, laid
// out as make-zip.py's are (fixed date, UTF-8 flag on names that need it,
// no extra fields). Zip64 is left to make-zip.py.
namespace {

// Appends the low 16 bits of v, low byte first as zip fields are laid out, so 0x0800 becomes the
// bytes 00 08. Higher bits are dropped.
void put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
// Low half first, so the signature 0x04034b50 comes out as 50 4b 03 04, which starts with "PK".
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xffff);
  put16(s, v >> 16);
}

Result<std::string> deflateRaw(const std::string& data) {
  z_stream z{};
  // Negative window bits ask for a raw deflate stream. A zip entry holds no zlib header or
  // checksum; its CRC goes in the entry's header fields.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return failure(newError("deflateInit2 failed"));
  // deflateBound gives the worst-case size, so a single Z_FINISH call can write the whole stream;
  // the resize below trims the unused tail.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return failure(newError("deflate failed"));
  return out;
}

}  // namespace

bool zipToolAvailable(bool zip64) { return !zip64; }

Error makeZip(const std::filesystem::path& out, const std::vector<ZipItem>& items, bool zip64) {
  if (zip64) return newError("Zip64 test zips are made with make-zip.py, which needs python3");
  // Years count from 1980 in the top seven bits, then month and day: 40 << 9 | 1 << 5 | 1 is
  // 0x5021.
  constexpr unsigned dosTime = 0, dosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;  // 2020-01-01 00:00
  std::string zip, central;
  for (const auto& i : items) {
    // One byte from 0x80 up in the name sets flag 0x800, which marks the name as UTF-8.
    const bool ascii = std::all_of(i.name.begin(), i.name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(i.data.data()), static_cast<uInt>(i.data.size()));
    std::string body = i.data;
    if (!i.store) {
      auto packed = deflateRaw(i.data);
      if (!packed) return packed.error();
      body = std::move(*packed);
    }
    // The run of fields that the local header and the central record share, in the same order. It
    // reads body by reference, so it must run after packing for the compressed size to be right.
    auto header = [&](std::string& s) {
      put16(s, 20);  // version needed
      put16(s, ascii ? 0 : 0x800);
      put16(s, i.store ? 0 : 8);
      put16(s, dosTime);
      put16(s, dosDate);
      put32(s, crc);
      put32(s, static_cast<std::uint32_t>(body.size()));
      put32(s, static_cast<std::uint32_t>(i.data.size()));
      put16(s, static_cast<unsigned>(i.name.size()));
      put16(s, 0);  // extra field
    };
    // Taken before the local header is appended, because the central record must point at that
    // header's start.
    const auto offset = static_cast<std::uint32_t>(zip.size());
    put32(zip, 0x04034b50);
    header(zip);
    zip += i.name;
    zip += body;
    put32(central, 0x02014b50);
    put16(central, 20);  // made by
    header(central);
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    put32(central, 0);  // external attributes
    put32(central, offset);
    central += i.name;
  }
  // Where the central directory starts, so it has to be read before central is appended.
  const auto centralAt = static_cast<std::uint32_t>(zip.size());
  zip += central;
  put32(zip, 0x06054b50);
  put16(zip, 0);
  put16(zip, 0);
  put16(zip, static_cast<unsigned>(items.size()));
  put16(zip, static_cast<unsigned>(items.size()));
  put32(zip, static_cast<std::uint32_t>(central.size()));
  put32(zip, centralAt);
  put16(zip, 0);
  std::ofstream f(out, std::ios::binary | std::ios::trunc);
  f.write(zip.data(), static_cast<std::streamsize>(zip.size()));
  // Closing flushes the buffered bytes, so the check below also catches a write that fails only
  // then.
  f.close();
  if (!f) return errorf("couldn't write %s", out.string());
  return {};
}

#else

namespace {
// A single quote can't be escaped inside single quotes, so each one closes the string, adds \' and
// reopens it: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
}  // namespace

bool zipToolAvailable(bool) { return std::system("python3 -c 'import zipfile' >/dev/null 2>&1") == 0; }

Error makeZip(const std::filesystem::path& out, const std::vector<ZipItem>& items, bool zip64) {
  // Data may be any bytes: each byte from 0x80 up goes as a lone surrogate
  // escape, which make-zip.py turns back into that byte (surrogateescape).
  std::string spec = std::string("{\"zip64\":") + (zip64 ? "true" : "false") + ",\"entries\":[";
  for (size_t n = 0; n < items.size(); ++n) {
    const auto& i = items[n];
    spec += (n ? "," : "") + std::string("{\"name\":") + Json(i.name).dump() + ",\"store\":" + (i.store ? "true" : "false") +
            ",\"data\":\"";
    for (unsigned char c : i.data) {
      char esc[8];
      if (c >= 0x80 || c < 0x20 || c == '"' || c == '\\') {
        std::snprintf(esc, sizeof esc, c >= 0x80 ? "\\udc%02x" : "\\u%04x", c);
        spec += esc;
      } else {
        spec += static_cast<char>(c);
      }
    }
    spec += "\"}";
  }
  spec += "]}";
  std::filesystem::path specPath = out;
  specPath += ".json";
  // The temporary stream is closed at the end of this statement, so the spec is on disk before
  // Python starts.
  std::ofstream(specPath, std::ios::binary) << spec;
  std::string cmd = "python3 " + shellQuote(std::string(SKID_TESTING_DIR) + "/make-zip.py") + " " +
                    shellQuote(specPath.string()) + " " + shellQuote(out.string());
  int rc = std::system(cmd.c_str());
  // Removed before rc is looked at, so a failed run leaves no spec behind either.
  std::filesystem::remove(specPath);
  if (rc != 0) return errorf("make-zip.py failed for %s", out.string());
  return {};
}

#endif

}  // namespace skid::testing
