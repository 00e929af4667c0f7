// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target for the release feed: the JSON document, the release it
// names, and the version comparisons made with its tag.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "release/feed_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skid::release;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto doc = skid::parseJSON(text)) {
    if (auto rel = feedRelease(*doc, "https://updates.invalid/")) {
      // The version ends up in a file name and a record line.
      const std::string version = rel->Version();
      if (version.empty() || version.find_first_of("/\\\n\r") != std::string::npos) __builtin_trap();
      for (const auto& a : rel->Assets)
        if (a.SHA256.size() != 64 || a.Size <= 0 || !a.URL.starts_with("https://updates.invalid/")) __builtin_trap();
      rel->WindowsPatch();
      rel->File("skid-lan-ce-launcher", ".exe");
      rel->Offer("https://updates.invalid/x", "1.2.3");
      rel->Offer("https://updates.invalid/x", version);
      if (Newer(rel->Tag, rel->Tag)) __builtin_trap();
    }
  }
  // The version rules on raw text: both halves of the input.
  const std::string_view a = text.substr(0, size / 2), b = text.substr(size / 2);
  parse(a);
  if (Newer(a, b) && Newer(b, a)) __builtin_trap();
  if (Newer(a, a)) __builtin_trap();
  return 0;
}
