// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Partial downloads kept between attempts, in a folder of their own: for
// each file name at most one "<name>.part" with the bytes so far and a
// record "<name>.part.json" of what they are the start of. The record is
// written durably before the first byte, so a partial that a crash or a
// power cut left behind still says what it belongs to; the bytes themselves
// are checked by the download's size and digest at the end.
//
//   partialName(asset)              the file name a download keeps under
//   partialFamily(name)             the name with its version numbers blanked
//   sweepPartials(folder, name, now)  removes partials too old, of another
//                                   release of the same file, or half-made
//   partialFile::open(...)          the kept bytes that still fit the asset
//   partialFile::begin(record)      a fresh partial's record, made durable
//   partialFile::discard()          both files gone
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/error.h"
#include "release/release.h"

namespace skid::release {

// What a partial download is the start of, and how to ask for its rest.
struct partialRecord {
  std::string url;
  std::int64_t size = 0;  // the asset's expected size; 0: not checked
  std::string sha256;     // the asset's expected digest; empty: not checked
  std::int64_t total = 0; // the size the host announced
  std::string etag, lastModified;
  bool operator==(const partialRecord&) const = default;
};

// Partials older than this are removed rather than resumed.
inline constexpr auto partialMaxAge = std::chrono::hours(24 * 7);

// The asset's name, else the last element of its address, reduced to
// letters, digits, ".", "-" and "_" so that it names a file in the folder
// and nothing else; "download" when nothing is left.
std::string partialName(const skid::release::Asset& asset);
// The name with each run of digits and dots replaced by "#", so that
// skid-windows-patch-v1.3.0.zip and skid-windows-patch-v1.3.1.zip are the
// same file of two releases.
std::string partialFamily(const std::string& name);
// Removes, in folder: partials of another name in name's family; every
// partial whose newest file is older than partialMaxAge; bytes without a
// record and records without bytes; the temporaries of record saves.
void sweepPartials(const std::filesystem::path& folder, const std::string& name,
                   std::filesystem::file_time_type now);

class partialFile {
 public:
  partialFile(const std::filesystem::path& folder, const std::string& name);
  const std::filesystem::path& data() const { return data_; }
  // The kept bytes' length when the record matches the asset's address,
  // size and digest, the bytes are no longer than the asset, and there is a
  // way to tell the host's file hasn't changed (a validator or a digest);
  // otherwise both files are removed and 0 given. rec gets the record.
  std::int64_t open(const skid::release::Asset& asset, partialRecord& rec);
  // Records what a fresh partial is, flushed to the disk before its bytes.
  Error begin(const partialRecord& rec);
  void discard();

 private:
  std::filesystem::path data_, record_;
};

Result<partialRecord> readPartialRecord(const std::filesystem::path& path);

}  // namespace skid::release
