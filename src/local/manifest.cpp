// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/manifest.h"

#include <charconv>
#include <map>

#include "local/builtin_data.h"
#include "local/settings_internal.h"

namespace skid::local {

// Reads the built-in lists of game files and adapts them for a Windows copy. A line holds a sum, a
// size and a path, cut at its first two spaces, and the path may name alternatives joined by "|".
// windowsManifest works on the text: it drops and merges rows and appends the second known
// Skid.exe. parseManifest turns such text into entries, one for each distinct path field, with a
// file for each alternative.
const std::vector<std::string> languageFiles = {"game/english.txt", "game/french.txt", "game/German.txt",
                                                "game/Italian.txt", "game/Spanish.txt"};
const std::vector<std::string> update12Files = {"Skid.exe", "cache/gamedata.pak", "cache/gamedata.sig"};

namespace {

struct Row {
  std::string_view line;  // without trailing carriage returns
  // One to three views into the caller's text, which must outlive the row.
  std::vector<std::string_view> fields;
};

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // Trimming first keeps a final newline from adding an empty line. An empty text still gives one
  // empty line, which parseManifest rejects.
  text = trimSpace(text);
  for (;;) {
    size_t nl = text.find('\n');
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

Row splitRow(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  Row r{line, {}};
  std::string_view rest = line;
  // Two cuts at most, so a path keeps its spaces: "ab 12 my file" gives "ab", "12" and "my file".
  for (int i = 0; i < 2; ++i) {
    size_t sp = rest.find(' ');
    if (sp == std::string_view::npos) break;
    r.fields.push_back(rest.substr(0, sp));
    rest.remove_prefix(sp + 1);
  }
  r.fields.push_back(rest);
  return r;
}

std::string firstLine(std::string_view data) {
  auto line = trimSpace(data);
  return std::string(line.substr(0, line.find('\n')));
}

}  // namespace

std::string_view manifestText() { return builtinData("manifest.txt"); }

std::string skid10Digest() { return firstLine(builtinData("skid-1.0.sha256")); }

manifestFile skid12Alternative() {
  std::string line = firstLine(builtinData("skid-1.2-alt.txt"));
  Row r = splitRow(line);
  // splitRow returns at least one field, so the first can be read even from an empty line. The
  // size stays 0 if it is missing or not a number.
  manifestFile f{"game/Skid.exe", std::string(r.fields[0]), 0};
  if (r.fields.size() > 1) std::from_chars(r.fields[1].data(), r.fields[1].data() + r.fields[1].size(), f.size);
  return f;
}

Result<std::vector<manifestEntry>> parseManifest(std::string_view text) {
  std::vector<manifestEntry> entries;
  std::map<std::string, size_t, std::less<>> index;
  for (std::string_view raw : splitLines(text)) {
    Row r = splitRow(raw);
    std::int64_t size = 0;
    bool ok = r.fields.size() == 3;
    if (ok) {
      auto sizeText = r.fields[1];
      const char* begin = sizeText.data();
      if (sizeText.starts_with('+')) ++begin;  // a signed decimal may carry either sign
      auto [end, ec] = std::from_chars(begin, sizeText.data() + sizeText.size(), size);
      ok = !sizeText.empty() && begin != sizeText.data() + sizeText.size() && ec == std::errc() &&
           end == sizeText.data() + sizeText.size() && !(sizeText.starts_with('+') && sizeText[1] == '-');
    }
    if (!ok) return failure(errorf("bad manifest line %q", raw));
    std::string path(r.fields[2]);
    // The key is the whole path field, before it is cut at "|". Rows that repeat it add to the
    // entry made by the first, and entries keep the order in which their paths first appear.
    auto [it, added] = index.try_emplace(path, entries.size());
    if (added) entries.emplace_back();
    std::string_view alternatives = r.fields[2];
    for (;;) {
      size_t bar = alternatives.find('|');
      // The alternatives of a row share its sum and size.
      entries[it->second].push_back({std::string(alternatives.substr(0, bar)), std::string(r.fields[0]), size});
      if (bar == std::string_view::npos) break;
      alternatives.remove_prefix(bar + 1);
    }
  }
  return entries;
}

std::string windowsManifest(std::string_view text) {
  std::vector<std::string> rows;
  bool languageDone = false;
  for (std::string_view raw : splitLines(text)) {
    Row r = splitRow(raw);
    if (r.fields.size() == 3) {
      if (r.fields[2].starts_with("dlls/")) continue;
      bool language = false;
      for (const auto& l : languageFiles) language = language || r.fields[2] == l;
      if (language) {
        // The first language row met stands for them all and gives the joined row its sum and
        // size.
        if (languageDone) continue;
        languageDone = true;
        std::string joined;
        for (const auto& l : languageFiles) joined += (joined.empty() ? "" : "|") + l;
        rows.push_back(std::string(r.fields[0]) + " " + std::string(r.fields[1]) + " " + joined);
        continue;
      }
    }
    // A row without three fields is passed on as it is, so parseManifest can still report it.
    rows.emplace_back(r.line);
  }
  manifestFile alt = skid12Alternative();
  // If the text already has a row for game/Skid.exe, parseManifest puts both files into one entry.
  rows.push_back(alt.sum + " " + std::to_string(alt.size) + " " + alt.path);
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) out += (i ? "\n" : "") + rows[i];
  return out;
}

std::string gameManifest() { return windowsManifest(manifestText()); }

}  // namespace skid::local
