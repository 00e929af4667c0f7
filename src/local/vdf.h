// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Valve's text key-value format, as Steam writes libraryfolders.vdf and the
// appmanifest_<id>.acf files. The reader is lenient and never fails: what it
// can't make sense of is skipped.
// Keys match under Unicode simple case folding (base/fold.h).
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skid::local {

// vdfKind, vdfToken and vdf keep their given names, lower-case though they are types.
enum class vdfKind : std::uint8_t { text = 0, open = 1, close = 2 };

struct vdfToken {
  vdfKind kind = vdfKind::text;
  std::string text;  // empty for braces
  bool operator==(const vdfToken&) const = default;
};

struct vdf {
  std::string value;                              // a leaf's text
  std::optional<std::map<std::string, vdf>> keys;  // a block's children by lower-cased key; none for a leaf

  bool isBlock() const { return keys.has_value(); }
  // Follows the keys (matched without regard to letter case) from this
  // node; nullptr when a step is missing or meets a leaf. No keys: this node.
  const vdf* get(std::initializer_list<std::string_view> path) const;
};

// Blocks nested deeper than this keep their key but lose their content (an
// empty block), so that a hostile file can't make the tree's recursive
// copy and destruction run out of stack. Steam's own files nest 4 deep.
inline constexpr std::size_t vdfMaxDepth = 64;

std::vector<vdfToken> vdfTokens(std::string_view text);
// The root block; never fails. A UTF-8 byte-order mark at the start is
// skipped.
vdf parseVDF(std::string_view text);
// Nothing when the file can't be read.
std::optional<vdf> readVDF(const std::filesystem::path& path);

}  // namespace skid::local
