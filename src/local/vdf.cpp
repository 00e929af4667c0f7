// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/vdf.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "base/fold.h"

namespace skid::local {

// ---------------------------------------------------------------------------
// Tokens

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool endsWord(char c) { return isSpace(c) || c == '{' || c == '}' || c == '"'; }

}  // namespace

std::vector<vdfToken> vdfTokens(std::string_view text) {
  std::vector<vdfToken> tokens;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (isSpace(c)) {
      ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      const std::size_t eol = text.find('\n', i);
      i = eol == std::string_view::npos ? n : eol;
    } else if (c == '{') {
      tokens.push_back({vdfKind::open, {}});
      ++i;
    } else if (c == '}') {
      tokens.push_back({vdfKind::close, {}});
      ++i;
    } else if (c == '"') {
      // A backslash takes the next byte literally: Steam doubles the
      // backslashes of Windows paths and knows no control escapes.
      std::string s;
      for (++i; i < n && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < n) ++i;
        s += text[i];
      }
      ++i;  // the closing quote, or past the end of an unclosed text
      tokens.push_back({vdfKind::text, std::move(s)});
    } else {
      const std::size_t start = i;
      while (i < n && !endsWord(text[i])) ++i;
      tokens.push_back({vdfKind::text, std::string(text.substr(start, i - start))});
    }
  }
  return tokens;
}

// ---------------------------------------------------------------------------
// Tree

// Iterative on purpose: the nesting of the input never reaches the call
// stack. `open` holds the blocks being filled, outermost first; `dropped`
// counts blocks opened below vdfMaxDepth whose content is read by the same
// rules but not kept.
vdf parseVDF(std::string_view text) {
  // Steam never writes a UTF-8 byte-order mark, but an editor may; read as
  // a bare word it would become a key and swallow the file's first block.
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  if (text.starts_with(bom)) text.remove_prefix(bom.size());
  const std::vector<vdfToken> tokens = vdfTokens(text);
  const std::size_t n = tokens.size();
  vdf root;
  root.keys.emplace();
  std::vector<vdf*> open{&root};
  std::size_t dropped = 0;
  std::size_t p = 0;
  while (p < n) {
    const vdfToken& t = tokens[p];
    if (t.kind == vdfKind::close) {
      // Ends the innermost block; a stray one at the top ends the parse.
      if (dropped > 0) {
        --dropped;
      } else {
        open.pop_back();
        if (open.empty()) break;
      }
      ++p;
      continue;
    }
    // A brace where a key belongs, or a key with nothing after it, ends
    // every block at once.
    if (t.kind == vdfKind::open || p + 1 == n) break;
    const vdfToken& next = tokens[p + 1];
    if (next.kind == vdfKind::close) {
      ++p;  // the key is dropped; the brace closes its block
      continue;
    }
    vdf* child = nullptr;
    if (dropped == 0) {
      // A later duplicate replaces the earlier child, leaf or block.
      child = &(*open.back()->keys)[lowerText(t.text)];
      *child = vdf{};
    }
    if (next.kind == vdfKind::text) {
      if (child) child->value = next.text;
    } else {
      if (child) child->keys.emplace();
      if (child && open.size() < vdfMaxDepth) open.push_back(child);
      else ++dropped;
    }
    p += 2;
  }
  return root;
}

std::optional<vdf> readVDF(const std::filesystem::path& path) {
  // A folder opens as a stream on some systems and then reads as nothing.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return parseVDF(text.view());
}

const vdf* vdf::get(std::initializer_list<std::string_view> path) const {
  const vdf* node = this;
  for (std::string_view key : path) {
    if (!node->keys) return nullptr;
    auto it = node->keys->find(lowerText(key));
    if (it == node->keys->end()) return nullptr;
    node = &it->second;
  }
  return node;
}

}  // namespace skid::local
