// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/support.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/fsio.h"

namespace skid {

void to_json(Json& j, const SupportReport& r) {
  j = Json{{"version", r.Version},   {"build", r.Build},         {"system", r.System},
           {"webRuntime", r.WebRuntime}, {"dataDir", r.DataDir}, {"gameDir", r.GameDir},
           {"gameVersion", r.GameVersion}, {"patchVersion", r.PatchVersion},
           {"badFiles", r.BadFiles ? Json(*r.BadFiles) : Json()},
           {"signedIn", r.SignedIn}, {"crashFile", r.CrashFile}, {"log", r.Log}};
}

void to_json(Json& j, const AboutInfo& a) {
  j = Json{{"version", a.Version}, {"license", a.License}, {"source", a.Source}, {"notices", a.Notices}};
}

std::string readNotices(const std::string& programFile) {
  std::filesystem::path dir = fsio::toPath(programFile).parent_path();
  for (const auto& candidate : {dir / kNoticesFile, dir / ".." / "share" / "doc" / "skid-lan-ce-launcher" / kNoticesFile})
    if (auto text = fsio::readFile(fsio::fromPath(candidate))) return *text;
  return "";
}

namespace {

std::string folded(std::string s, bool windows) {
  if (windows) {
    std::replace(s.begin(), s.end(), '/', '\\');
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  }
  return s;
}

bool separator(char c, bool windows) { return c == '/' || (windows && c == '\\'); }

// Every place `what` stands in `text` as a path element of its own (a
// separator or a boundary on each side) becomes `with`.
std::string replaceElement(const std::string& text, const std::string& what, const std::string& with, bool windows) {
  if (what.empty()) return text;
  std::string hay = folded(text, windows), needle = folded(what, windows);
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t at = hay.find(needle, i);
    if (at == std::string::npos) break;
    size_t end = at + needle.size();
    bool before = at > 0 && separator(text[at - 1], windows);
    bool after = end == text.size() || separator(text[end], windows) || !std::isalnum(static_cast<unsigned char>(text[end]));
    out.append(text, i, at - i);
    if (before && after) {
      out += with;
    } else {
      out.append(text, at, needle.size());
    }
    i = end;
  }
  out.append(text, i);
  return out;
}

// The home folder, wherever it starts a path: at the text's start or after
// a character that can't be part of a path ("in /home/ann/x", "'/home/ann'").
std::string replaceHome(const std::string& text, const std::string& home, const std::string& symbol, bool windows) {
  std::string h = home;
  while (h.size() > 1 && separator(h.back(), windows)) h.pop_back();
  if (h.size() < 2) return text;
  std::string hay = folded(text, windows), needle = folded(h, windows);
  std::string out;
  size_t i = 0;
  for (size_t at; (at = hay.find(needle, i)) != std::string::npos;) {
    size_t end = at + needle.size();
    bool after = end == text.size() || separator(text[end], windows) || !std::isalnum(static_cast<unsigned char>(text[end]));
    out.append(text, i, at - i);
    out += after ? symbol : text.substr(at, needle.size());
    i = end;
  }
  out.append(text, i);
  return out;
}

}  // namespace

std::string scrubPaths(std::string text, const std::string& home, const std::string& symbol, const std::string& user,
                       bool windows) {
  text = replaceHome(text, home, symbol, windows);
  std::string homeName = home;
  while (!homeName.empty() && separator(homeName.back(), windows)) homeName.pop_back();
  size_t cut = homeName.find_last_of(windows ? "/\\" : "/");
  homeName = cut == std::string::npos ? "" : homeName.substr(cut + 1);
  text = replaceElement(text, user, "<user>", windows);
  if (homeName != user) text = replaceElement(text, homeName, "<user>", windows);
  return text;
}

}  // namespace skid
