// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// SHA-256 and SHA-1 digests through libgcrypt, written as lower-case hex.
#include <memory>
#include <string>
#include <string_view>

namespace skid {

class Digest {
 public:
  static Digest sha256();
  static Digest sha1();
  Digest(Digest&&) noexcept;
  Digest& operator=(Digest&&) noexcept;
  ~Digest();

  void update(const void* data, size_t size);
  void update(std::string_view data) { update(data.data(), data.size()); }
  // The digest of everything so far, as lower-case hex.
  std::string hex();

 private:
  struct Impl;
  explicit Digest(int algorithm);
  std::unique_ptr<Impl> impl_;
};

std::string sha256Hex(std::string_view data);
std::string toHex(const unsigned char* data, size_t size);

// Readies libgcrypt once; code that calls the library itself calls this first.
void initCrypto();

// Cryptographically random bytes from the same library.
std::string randomBytes(size_t count);

}  // namespace skid
