// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/fold.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <utility>

#include "base/utf8.h"

namespace skid {

namespace {

// Runs of code points whose simple lower-case mapping is r + delta, for the
// code points first, first + stride, ... up to last. Made from Python 3.11's
// Unicode 14 data (one-rune results of str.lower, with U+0130 → U+0069 as
// in UnicodeData.txt), merging neighbours that share a delta:
//
//   m = [(c, low(c) - c) for c in range(0x110000) if low(c) != c]
//   then runs of equal delta with a step of 1 or 2.
struct CaseRun {
  // Both ends are inclusive and have a mapping themselves; a run of a single code point has first
  // equal to last.
  char32_t first, last;
  // Signed, because some lower-case forms lie below their capitals: U+0178 (376) with -121 gives
  // 255, U+00FF.
  std::int32_t delta;
  // 2 fits blocks where capitals and small letters alternate, so that the small letters in between
  // are skipped. It is used as a divisor in lowerRune and must not be 0.
  std::uint32_t stride;
};

// Must stay sorted by first and free of overlaps: lowerRune searches it by halves and then looks
// at one run only.
constexpr CaseRun lowerRuns[] = {
    {0x0041, 0x005A, 32, 1}, {0x00C0, 0x00D6, 32, 1}, {0x00D8, 0x00DE, 32, 1},
    {0x0100, 0x012E, 1, 2}, {0x0130, 0x0130, -199, 1}, {0x0132, 0x0136, 1, 2},
    {0x0139, 0x0147, 1, 2}, {0x014A, 0x0176, 1, 2}, {0x0178, 0x0178, -121, 1},
    {0x0179, 0x017D, 1, 2}, {0x0181, 0x0181, 210, 1}, {0x0182, 0x0184, 1, 2},
    {0x0186, 0x0186, 206, 1}, {0x0187, 0x0187, 1, 1}, {0x0189, 0x018A, 205, 1},
    {0x018B, 0x018B, 1, 1}, {0x018E, 0x018E, 79, 1}, {0x018F, 0x018F, 202, 1},
    {0x0190, 0x0190, 203, 1}, {0x0191, 0x0191, 1, 1}, {0x0193, 0x0193, 205, 1},
    {0x0194, 0x0194, 207, 1}, {0x0196, 0x0196, 211, 1}, {0x0197, 0x0197, 209, 1},
    {0x0198, 0x0198, 1, 1}, {0x019C, 0x019C, 211, 1}, {0x019D, 0x019D, 213, 1},
    {0x019F, 0x019F, 214, 1}, {0x01A0, 0x01A4, 1, 2}, {0x01A6, 0x01A6, 218, 1},
    {0x01A7, 0x01A7, 1, 1}, {0x01A9, 0x01A9, 218, 1}, {0x01AC, 0x01AC, 1, 1},
    {0x01AE, 0x01AE, 218, 1}, {0x01AF, 0x01AF, 1, 1}, {0x01B1, 0x01B2, 217, 1},
    {0x01B3, 0x01B5, 1, 2}, {0x01B7, 0x01B7, 219, 1}, {0x01B8, 0x01B8, 1, 1},
    {0x01BC, 0x01BC, 1, 1}, {0x01C4, 0x01C4, 2, 1}, {0x01C5, 0x01C5, 1, 1}, {0x01C7, 0x01C7, 2, 1},
    {0x01C8, 0x01C8, 1, 1}, {0x01CA, 0x01CA, 2, 1}, {0x01CB, 0x01DB, 1, 2}, {0x01DE, 0x01EE, 1, 2},
    {0x01F1, 0x01F1, 2, 1}, {0x01F2, 0x01F4, 1, 2}, {0x01F6, 0x01F6, -97, 1},
    {0x01F7, 0x01F7, -56, 1}, {0x01F8, 0x021E, 1, 2}, {0x0220, 0x0220, -130, 1},
    {0x0222, 0x0232, 1, 2}, {0x023A, 0x023A, 10795, 1}, {0x023B, 0x023B, 1, 1},
    {0x023D, 0x023D, -163, 1}, {0x023E, 0x023E, 10792, 1}, {0x0241, 0x0241, 1, 1},
    {0x0243, 0x0243, -195, 1}, {0x0244, 0x0244, 69, 1}, {0x0245, 0x0245, 71, 1},
    {0x0246, 0x024E, 1, 2}, {0x0370, 0x0372, 1, 2}, {0x0376, 0x0376, 1, 1},
    {0x037F, 0x037F, 116, 1}, {0x0386, 0x0386, 38, 1}, {0x0388, 0x038A, 37, 1},
    {0x038C, 0x038C, 64, 1}, {0x038E, 0x038F, 63, 1}, {0x0391, 0x03A1, 32, 1},
    {0x03A3, 0x03AB, 32, 1}, {0x03CF, 0x03CF, 8, 1}, {0x03D8, 0x03EE, 1, 2},
    {0x03F4, 0x03F4, -60, 1}, {0x03F7, 0x03F7, 1, 1}, {0x03F9, 0x03F9, -7, 1},
    {0x03FA, 0x03FA, 1, 1}, {0x03FD, 0x03FF, -130, 1}, {0x0400, 0x040F, 80, 1},
    {0x0410, 0x042F, 32, 1}, {0x0460, 0x0480, 1, 2}, {0x048A, 0x04BE, 1, 2},
    {0x04C0, 0x04C0, 15, 1}, {0x04C1, 0x04CD, 1, 2}, {0x04D0, 0x052E, 1, 2},
    {0x0531, 0x0556, 48, 1}, {0x10A0, 0x10C5, 7264, 1}, {0x10C7, 0x10C7, 7264, 1},
    {0x10CD, 0x10CD, 7264, 1}, {0x13A0, 0x13EF, 38864, 1}, {0x13F0, 0x13F5, 8, 1},
    {0x1C90, 0x1CBA, -3008, 1}, {0x1CBD, 0x1CBF, -3008, 1}, {0x1E00, 0x1E94, 1, 2},
    {0x1E9E, 0x1E9E, -7615, 1}, {0x1EA0, 0x1EFE, 1, 2}, {0x1F08, 0x1F0F, -8, 1},
    {0x1F18, 0x1F1D, -8, 1}, {0x1F28, 0x1F2F, -8, 1}, {0x1F38, 0x1F3F, -8, 1},
    {0x1F48, 0x1F4D, -8, 1}, {0x1F59, 0x1F5F, -8, 2}, {0x1F68, 0x1F6F, -8, 1},
    {0x1F88, 0x1F8F, -8, 1}, {0x1F98, 0x1F9F, -8, 1}, {0x1FA8, 0x1FAF, -8, 1},
    {0x1FB8, 0x1FB9, -8, 1}, {0x1FBA, 0x1FBB, -74, 1}, {0x1FBC, 0x1FBC, -9, 1},
    {0x1FC8, 0x1FCB, -86, 1}, {0x1FCC, 0x1FCC, -9, 1}, {0x1FD8, 0x1FD9, -8, 1},
    {0x1FDA, 0x1FDB, -100, 1}, {0x1FE8, 0x1FE9, -8, 1}, {0x1FEA, 0x1FEB, -112, 1},
    {0x1FEC, 0x1FEC, -7, 1}, {0x1FF8, 0x1FF9, -128, 1}, {0x1FFA, 0x1FFB, -126, 1},
    {0x1FFC, 0x1FFC, -9, 1}, {0x2126, 0x2126, -7517, 1}, {0x212A, 0x212A, -8383, 1},
    {0x212B, 0x212B, -8262, 1}, {0x2132, 0x2132, 28, 1}, {0x2160, 0x216F, 16, 1},
    {0x2183, 0x2183, 1, 1}, {0x24B6, 0x24CF, 26, 1}, {0x2C00, 0x2C2F, 48, 1},
    {0x2C60, 0x2C60, 1, 1}, {0x2C62, 0x2C62, -10743, 1}, {0x2C63, 0x2C63, -3814, 1},
    {0x2C64, 0x2C64, -10727, 1}, {0x2C67, 0x2C6B, 1, 2}, {0x2C6D, 0x2C6D, -10780, 1},
    {0x2C6E, 0x2C6E, -10749, 1}, {0x2C6F, 0x2C6F, -10783, 1}, {0x2C70, 0x2C70, -10782, 1},
    {0x2C72, 0x2C72, 1, 1}, {0x2C75, 0x2C75, 1, 1}, {0x2C7E, 0x2C7F, -10815, 1},
    {0x2C80, 0x2CE2, 1, 2}, {0x2CEB, 0x2CED, 1, 2}, {0x2CF2, 0x2CF2, 1, 1}, {0xA640, 0xA66C, 1, 2},
    {0xA680, 0xA69A, 1, 2}, {0xA722, 0xA72E, 1, 2}, {0xA732, 0xA76E, 1, 2}, {0xA779, 0xA77B, 1, 2},
    {0xA77D, 0xA77D, -35332, 1}, {0xA77E, 0xA786, 1, 2}, {0xA78B, 0xA78B, 1, 1},
    {0xA78D, 0xA78D, -42280, 1}, {0xA790, 0xA792, 1, 2}, {0xA796, 0xA7A8, 1, 2},
    {0xA7AA, 0xA7AA, -42308, 1}, {0xA7AB, 0xA7AB, -42319, 1}, {0xA7AC, 0xA7AC, -42315, 1},
    {0xA7AD, 0xA7AD, -42305, 1}, {0xA7AE, 0xA7AE, -42308, 1}, {0xA7B0, 0xA7B0, -42258, 1},
    {0xA7B1, 0xA7B1, -42282, 1}, {0xA7B2, 0xA7B2, -42261, 1}, {0xA7B3, 0xA7B3, 928, 1},
    {0xA7B4, 0xA7C2, 1, 2}, {0xA7C4, 0xA7C4, -48, 1}, {0xA7C5, 0xA7C5, -42307, 1},
    {0xA7C6, 0xA7C6, -35384, 1}, {0xA7C7, 0xA7C9, 1, 2}, {0xA7D0, 0xA7D0, 1, 1},
    {0xA7D6, 0xA7D8, 1, 2}, {0xA7F5, 0xA7F5, 1, 1}, {0xFF21, 0xFF3A, 32, 1},
    {0x10400, 0x10427, 40, 1}, {0x104B0, 0x104D3, 40, 1}, {0x10570, 0x1057A, 39, 1},
    {0x1057C, 0x1058A, 39, 1}, {0x1058C, 0x10592, 39, 1}, {0x10594, 0x10595, 39, 1},
    {0x10C80, 0x10CB2, 64, 1}, {0x118A0, 0x118BF, 32, 1}, {0x16E40, 0x16E5F, 32, 1},
    {0x1E900, 0x1E921, 34, 1},
};

// Where simple case folding differs from lower-casing beyond the lower-case
// form: runes that fold to another lower-case rune. U+0130 (İ) folds only to
// itself and is handled apart.
constexpr std::pair<char32_t, char32_t> extraFolds[] = {
    {0x00B5, 0x03BC}, {0x017F, 0x0073}, {0x0345, 0x03B9}, {0x03C2, 0x03C3}, {0x03D0, 0x03B2},
    {0x03D1, 0x03B8}, {0x03D5, 0x03C6}, {0x03D6, 0x03C0}, {0x03F0, 0x03BA}, {0x03F1, 0x03C1},
    {0x03F5, 0x03B5}, {0x1C80, 0x0432}, {0x1C81, 0x0434}, {0x1C82, 0x043E}, {0x1C83, 0x0441},
    {0x1C84, 0x0442}, {0x1C85, 0x0442}, {0x1C86, 0x044A}, {0x1C87, 0x0463}, {0x1C88, 0xA64B},
    {0x1E9B, 0x1E61}, {0x1FBE, 0x03B9},
};

// Finds the one run that could hold r, the last whose first is not above it, and applies its delta
// if r is really a member. U+0102 lands in the run from 0x0100 to 0x012E at offset 2, a multiple
// of the stride, and becomes U+0103; U+0101 has offset 1 and stays.
char32_t lowerRune(char32_t r) {
  auto it = std::upper_bound(std::begin(lowerRuns), std::end(lowerRuns), r,
                             [](char32_t v, const CaseRun& run) { return v < run.first; });
  // r is below the first run, so there is no earlier run for std::prev to step back to.
  if (it == std::begin(lowerRuns)) return r;
  const CaseRun& run = *std::prev(it);
  // r may lie in the gap after the run, as U+00D7 does after 0x00D6, or between two strides. The
  // subtraction can't wrap, since the search guarantees that run.first is at most r.
  if (r > run.last || (r - run.first) % run.stride != 0) return r;
  // The sum is done in signed arithmetic so that a negative delta works as it stands.
  return static_cast<char32_t>(static_cast<std::int32_t>(r) + run.delta);
}

// One representative of the rune's simple case-folding class.
char32_t foldRune(char32_t r) {
  // Has to come before lowerRune, whose table turns U+0130 into a plain i and would make it equal
  // to "I" and "i".
  if (r == 0x0130) return r;
  // The binary search needs extraFolds kept in ascending order of its first members.
  auto it = std::lower_bound(std::begin(extraFolds), std::end(extraFolds), r,
                             [](const auto& e, char32_t v) { return e.first < v; });
  // lower_bound gives the first entry not below r, which may belong to another rune: a plain s
  // lands on the entry for U+00B5.
  if (it != std::end(extraFolds) && it->first == r) r = it->second;
  // Capitals and the extra forms meet here: U+03A3 is lowered to U+03C3, and U+03C2, already
  // replaced by U+03C3 above, passes through unchanged.
  return lowerRune(r);
}

}  // namespace

std::string lowerText(std::string_view text) {
  std::string out;
  // Only an estimate, as a mapping can change the encoded length: U+023A takes two bytes and its
  // lower-case form U+2C65 three, while the Kelvin sign shrinks from three bytes to one.
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t rune;
    std::size_t size;
    // When decoding fails, one byte is copied but size bytes are dropped below, so nothing is lost
    // only as long as decodeRune reports a size of 1 for an invalid byte.
    if (decodeRune(text, rune, size)) appendRune(out, lowerRune(rune));
    else out += text[0];
    text.remove_prefix(size);
  }
  return out;
}

// Compares one rune from each side at a time and stops at the first pair that differs. Byte
// lengths are not compared up front, because equal texts may differ in length. No normalization
// takes place, so a letter with a combining accent differs from its precomposed form.
bool equalFold(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    char32_t x, y;
    std::size_t xs, ys;
    const bool xok = decodeRune(a, x, xs), yok = decodeRune(b, y, ys);
    // A valid rune never equals an invalid byte; past this check both sides are of the same kind,
    // and xok alone can pick the comparison.
    if (xok != yok) return false;
    // Bytes that aren't valid UTF-8 match only themselves.
    if (xok ? foldRune(x) != foldRune(y) : a[0] != b[0]) return false;
    // Each side advances by its own size: the Kelvin sign takes three bytes where the k it matches
    // takes one.
    a.remove_prefix(xs);
    b.remove_prefix(ys);
  }
  // One side may have run out first: "Skids" against "Skid" leaves an s over and is no match.
  return a.empty() && b.empty();
}

bool equalFoldASCII(std::string_view a, std::string_view b) {
  // Bytes are compared pairwise, so texts of different length can't match; this also keeps b[i] in
  // range in the loop.
  if (a.size() != b.size()) return false;
  // The casts to unsigned char matter for bytes from 0x80 up: where char is signed they would be
  // negative, and std::tolower is undefined for negative values other than EOF.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace skid
