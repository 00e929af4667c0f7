// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/hash.h"

#include <gcrypt.h>

#include <mutex>

namespace skid {
namespace {

void initGcrypt() {
  static std::once_flag once;
  std::call_once(once, [] {
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

}  // namespace

void initCrypto() { initGcrypt(); }

struct Digest::Impl {
  gcry_md_hd_t handle = nullptr;
  int algorithm = 0;
  ~Impl() {
    if (handle) gcry_md_close(handle);
  }
};

Digest::Digest(int algorithm) : impl_(std::make_unique<Impl>()) {
  initGcrypt();
  impl_->algorithm = algorithm;
  gcry_md_open(&impl_->handle, algorithm, 0);
}

Digest Digest::sha256() { return Digest(GCRY_MD_SHA256); }
Digest Digest::sha1() { return Digest(GCRY_MD_SHA1); }
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;
Digest::~Digest() = default;

void Digest::update(const void* data, size_t size) { gcry_md_write(impl_->handle, data, size); }

std::string Digest::hex() {
  const unsigned char* d = gcry_md_read(impl_->handle, impl_->algorithm);
  return toHex(d, gcry_md_get_algo_dlen(impl_->algorithm));
}

std::string toHex(const unsigned char* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out(size * 2, '0');
  for (size_t i = 0; i < size; ++i) {
    out[2 * i] = digits[data[i] >> 4];
    out[2 * i + 1] = digits[data[i] & 15];
  }
  return out;
}

std::string sha256Hex(std::string_view data) {
  Digest d = Digest::sha256();
  d.update(data);
  return d.hex();
}

std::string randomBytes(size_t count) {
  initGcrypt();
  std::string out(count, '\0');
  gcry_randomize(out.data(), count, GCRY_STRONG_RANDOM);
  return out;
}

}  // namespace skid
