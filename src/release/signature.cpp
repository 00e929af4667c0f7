// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// minisign signatures checked with libgcrypt's Ed25519; base64 through
// libgpg-error's decoder, which libgcrypt brings along.
#include "release/signature.h"

#include <gcrypt.h>

#include <cstring>
#include <memory>
#include <tuple>
#include <utility>
#include <optional>
#include <vector>

#include "base/hash.h"

namespace skid::release {

namespace {

constexpr std::string_view untrustedPrefix = "untrusted comment:";
constexpr std::string_view trustedPrefix = "trusted comment: ";

// Decoded base64 of exactly `size` bytes, or nothing.
std::optional<std::string> base64(std::string_view text, size_t size) {
  // The decoder works in place; a signature line is short.
  if (text.empty() || text.size() > 256) return std::nullopt;
  std::string buf(text);
  size_t n = 0;
  gpgrt_b64state_t state = gpgrt_b64dec_start(nullptr);
  if (!state) return std::nullopt;
  gpg_error_t err = gpgrt_b64dec_proc(state, buf.data(), buf.size(), &n);
  gpg_error_t end = gpgrt_b64dec_finish(state);
  if (err || end || n != size) return std::nullopt;
  buf.resize(n);
  return buf;
}

// The first line of text without its "\n" or "\r\n", and the rest after it.
std::pair<std::string_view, std::string_view> firstLine(std::string_view text) {
  size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return {line, end == std::string_view::npos ? std::string_view{} : text.substr(end + 1)};
}

// A signature file's four lines; what follows them is not looked at.
std::optional<std::array<std::string_view, 4>> firstLines(std::string_view text) {
  std::array<std::string_view, 4> out;
  for (auto& line : out) {
    if (text.empty()) return std::nullopt;
    std::tie(line, text) = firstLine(text);
  }
  return out;
}

struct Sexp {
  gcry_sexp_t s = nullptr;
  ~Sexp() { gcry_sexp_release(s); }
};

// Ed25519 (RFC 8032, pure) of message under key.
bool ed25519(std::string_view message, const std::string& signature, const std::array<unsigned char, 32>& key) {
  initCrypto();
  Sexp pk, sig, data;
  if (gcry_sexp_build(&pk.s, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))", int(key.size()),
                      key.data()))
    return false;
  if (gcry_sexp_build(&sig.s, nullptr, "(sig-val (eddsa (r %b) (s %b)))", 32, signature.data(), 32,
                      signature.data() + 32))
    return false;
  if (gcry_sexp_build(&data.s, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))", int(message.size()),
                      message.data()))
    return false;
  return gcry_pk_verify(sig.s, data.s, pk.s) == 0;
}

std::string blake2b512(std::string_view data) {
  initCrypto();
  std::string out(64, '\0');
  gcry_md_hash_buffer(GCRY_MD_BLAKE2B_512, out.data(), data.data(), data.size());
  return out;
}

}  // namespace

Result<PublicKey> parsePublicKey(std::string_view text) {
  std::string_view line;
  for (int i = 0; i < 2 && !text.empty(); ++i) {
    auto [l, rest] = firstLine(text);
    if (!l.empty() && !l.starts_with(untrustedPrefix)) line = l;
    text = rest;
  }
  auto raw = base64(line, 42);
  if (!raw || raw->substr(0, 2) != "Ed") return failure(newError("not a minisign public key"));
  PublicKey key;
  std::copy(raw->begin() + 2, raw->begin() + 10, key.id.begin());
  std::copy(raw->begin() + 10, raw->end(), key.key.begin());
  return key;
}

Result<std::string> verifySignature(std::string_view data, std::string_view signatureFile, const PublicKey& key) {
  if (signatureFile.size() > maxSignatureFile) return failure(newError("not a minisign signature"));
  auto l = firstLines(signatureFile);
  if (!l || !(*l)[0].starts_with(untrustedPrefix) || !(*l)[2].starts_with(trustedPrefix))
    return failure(newError("not a minisign signature"));
  auto sig = base64((*l)[1], 74);
  auto global = base64((*l)[3], 64);
  if (!sig || !global) return failure(newError("not a minisign signature"));
  std::string_view algorithm = std::string_view(*sig).substr(0, 2);
  // Only the prehashed form: the legacy one signs the bytes themselves, and
  // a signature relabelled between the two would be checked over something
  // the publisher never meant to sign.
  if (algorithm == "Ed") return failure(newError("a legacy signature; only prehashed signatures are taken"));
  if (algorithm != "ED") return failure(newError("unknown signature algorithm"));
  if (std::memcmp(key.id.data(), sig->data() + 2, key.id.size()) != 0)
    return failure(newError("signed by another key"));
  std::string signature = sig->substr(10);
  if (!ed25519(blake2b512(data), signature, key.key)) return failure(newError("the signature doesn't match"));
  std::string comment((*l)[2].substr(trustedPrefix.size()));
  if (!ed25519(signature + comment, *global, key.key)) return failure(newError("the trusted comment's signature doesn't match"));
  return comment;
}

}  // namespace skid::release
