// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The publisher's signature on what the launcher downloads: minisign's
// format, Ed25519 through libgcrypt. A public key is minisign's base64 line
// ("RW..."); a signature file holds an untrusted comment, the signature
// (legacy "Ed" over the bytes themselves, or "ED" over their BLAKE2b-512),
// a trusted comment and a second signature over the first one and the
// trusted comment, so that the trusted comment can't be changed either.
// Only the prehashed form is taken, and only the file's first four lines
// are read; a file larger than maxSignatureFile is none.
//
//   parsePublicKey(text)           the key id and Ed25519 key, or an error
//   verifySignature(data, sig, k)  the trusted comment when sig is k's
//                                  prehashed signature over exactly data;
//                                  else an error
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace skid::release {

struct PublicKey {
  std::array<unsigned char, 8> id{};
  std::array<unsigned char, 32> key{};
};

// The most a signature file may hold: its four lines take about 400 bytes.
inline constexpr size_t maxSignatureFile = 4096;

// The base64 line of a minisign public key; a whole .pub file (its
// untrusted comment line first) is read too.
Result<PublicKey> parsePublicKey(std::string_view text);

// Checks a minisign signature file's text over data. Gives the trusted
// comment (the text after "trusted comment: ").
Result<std::string> verifySignature(std::string_view data, std::string_view signatureFile, const PublicKey& key);

}  // namespace skid::release
