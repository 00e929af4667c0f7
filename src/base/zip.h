// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A zip archive reader over zlib: the central directory (Zip64 included),
// stored and deflated entries, and a CRC-32 and size check while an entry is
// read, so a damaged entry fails its read instead of yielding wrong bytes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"

namespace skid {

struct ZipEntry {
  std::string name;  // as written in the archive
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t headerOffset = 0;
  bool isDir() const { return !name.empty() && name.back() == '/'; }
};

// The content of one entry, read front to back.
class ZipEntryReader {
 public:
  virtual ~ZipEntryReader() = default;
  // Up to `size` bytes; 0 at the end. The end is reached only when the
  // content has the recorded size and CRC-32; otherwise the read fails.
  virtual Result<size_t> read(char* buffer, size_t size) = 0;
};

class ZipArchive {
 public:
  // Reads the central directory. Not a zip, or a damaged directory: an error.
  static Result<ZipArchive> open(const std::filesystem::path& path);

  const std::vector<ZipEntry>& entries() const { return entries_; }
  // Opens one entry's content; an entry whose data would run past the end of
  // the archive, an encrypted one or an unknown method is an error here.
  Result<std::unique_ptr<ZipEntryReader>> openEntry(const ZipEntry& entry) const;

 private:
  static Result<ZipArchive> readDirectory(std::ifstream& in, const std::filesystem::path& path, std::uint64_t size,
                                          const unsigned char* end, std::uint64_t endOffset);

  std::filesystem::path path_;
  std::uint64_t fileSize_ = 0;
  std::vector<ZipEntry> entries_;
};

}  // namespace skid
