// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target for the feed's signature: a minisign signature file, then
// a line "--", then the bytes it signs (the seeds are real signatures by the
// key below, whose secret half was thrown away), any text as a public key,
// and any text as the trusted comment a feed is bound by.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "release/feed_stamp.h"
#include "release/signature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skid::release;
  static const PublicKey key = parsePublicKey("RWQ67mjfPH8e5Q95dCqcBkop/m4f+mEmJyj6qnBDG0vxQf9wd5MAiCDr").value();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t cut = text.find("\n--\n");
  const std::string_view sig = text.substr(0, cut);
  const std::string_view body = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 4);
  if (auto comment = verifySignature(body, sig, key)) {
    // Only the seeds' own bytes verify: anything else that does is a forgery.
    if (body != "{\"version\":\"1.3.0\",\"files\":[]}\n") __builtin_trap();
    (void)feedStamp(*comment, "1.3.0");
  }
  if (auto stamp = feedStamp(text, "1.3.0")) {
    // Taken only for this file and version, with a time of digits alone.
    if (stamp->version != "1.3.0" || stamp->timestamp.empty() ||
        stamp->timestamp.find_first_not_of("0123456789") != std::string::npos)
      __builtin_trap();
  }
  (void)parsePublicKey(text);
  return 0;
}
