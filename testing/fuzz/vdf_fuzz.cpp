// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target for the VDF reader: any bytes must parse without a crash,
// a sanitizer report or a stack overflow, and the tree must be walkable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/fold.h"
#include "local/vdf.h"

namespace {

// Walks every node without recursion deeper than the parser allows.
std::size_t walk(const skid::local::vdf& node, std::size_t depth) {
  if (depth > skid::local::vdfMaxDepth + 1) __builtin_trap();
  std::size_t n = 1;
  if (node.keys)
    for (const auto& [key, child] : *node.keys) {
      // Keys are stored lower-cased, so looking one up again must find it.
      if (node.get({key}) != &child) __builtin_trap();
      n += walk(child, depth + 1);
    }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const skid::local::vdf root = skid::local::parseVDF(text);
  walk(root, 0);
  root.get({"libraryfolders", "0", "path"});
  root.get({"AppState", "installdir"});

  // The case helpers take the same untrusted bytes.
  const std::string lower = skid::lowerText(text);
  if (skid::lowerText(lower) != lower) __builtin_trap();
  if (!skid::equalFold(text, text)) __builtin_trap();
  const std::size_t half = size / 2;
  skid::equalFold(text.substr(0, half), text.substr(half));
  return 0;
}
