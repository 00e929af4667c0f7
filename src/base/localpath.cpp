// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/localpath.h"

#include <vector>

#include "base/fold.h"
#include "base/os/os.h"

namespace skid {
namespace {

std::vector<std::string_view> elements(std::string_view path) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      out.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// Windows reserves these names in every folder, with any extension and
// with trailing spaces: "nul", "NUL.txt", "com1 .log".
bool reservedName(std::string_view element) {
  std::string_view base = element.substr(0, element.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  static const char* fixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* name : fixed)
    if (equalFold(base, name)) return true;
  if (base.size() == 4 && (equalFold(base.substr(0, 3), "COM") || equalFold(base.substr(0, 3), "LPT")) &&
      base[3] >= '0' && base[3] <= '9')
    return true;
  // COM and LPT also take the superscript digits ¹ ² ³.
  if (base.size() == 5 && (equalFold(base.substr(0, 3), "COM") || equalFold(base.substr(0, 3), "LPT"))) {
    std::string_view digit = base.substr(3);
    if (digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3") return true;
  }
  return false;
}

}  // namespace

std::string cleanZipPath(std::string_view name) {
  std::string slashed(name);
  for (char& c : slashed)
    if (c == '\\') c = '/';
  bool rooted = !slashed.empty() && slashed[0] == '/';
  std::vector<std::string_view> kept;
  for (std::string_view e : elements(slashed)) {
    if (e.empty() || e == ".") continue;
    if (e == "..") {
      if (!kept.empty() && kept.back() != "..") kept.pop_back();
      else if (!rooted) kept.push_back(e);
      continue;
    }
    kept.push_back(e);
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) out += '/';
    out += kept[i];
  }
  return out.empty() ? "." : out;
}

bool isLocal(std::string_view path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string_view::npos) return false;
  // A NUL would cut the name short at the system call; other control bytes
  // have no place in a file name either.
  for (char c : path)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  int depth = 0;
  for (std::string_view e : elements(path)) {
    if (reservedName(e)) return false;
    // Windows drops a trailing dot or space from an element: "a.txt." would
    // open "a.txt".
    if (os::dropsTrailingDotOrSpace() && e != "." && e != ".." && !e.empty() && (e.back() == '.' || e.back() == ' '))
      return false;
    if (e == "..") {
      if (--depth < 0) return false;
    } else if (!e.empty() && e != ".") {
      ++depth;
    }
  }
  return true;
}

}  // namespace skid
