// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/page_request.h"

#include "base/json.h"
#include "base/percent.h"

namespace skid::shell::win32 {
namespace {

// The path of `uri` below the origin, with the leading "/", or nothing.
bool pathOf(std::string_view uri, std::string_view& path) {
  // Scheme and host are case-insensitive; the view hands them over lower-cased
  // anyway, but a filter match is no promise of that.
  if (uri.size() < kPageOrigin.size() || !equalFoldASCII(uri.substr(0, kPageOrigin.size()), kPageOrigin)) return false;
  std::string_view rest = uri.substr(kPageOrigin.size());
  if (rest.empty()) {
    path = "/";
    return true;
  }
  if (rest.front() != '/' && rest.front() != '?' && rest.front() != '#') return false;  // a longer host, a port
  path = rest.substr(0, rest.find_first_of("?#"));
  if (path.empty()) path = "/";
  return true;
}

}  // namespace

bool isPageURI(std::string_view uri) {
  std::string_view path;
  return pathOf(uri, path);
}

const Asset* pageFileFor(const PageFiles& files, std::string_view uri) {
  std::string_view raw;
  if (!pathOf(uri, raw)) return nullptr;
  auto path = percentDecode(raw);
  if (!path) return nullptr;
  // Files are looked up by exact name, so "../" or a NUL can name nothing
  // but a file that is in the list.
  return files.find(*path);
}

std::string pageHeaders(const Asset& file) {
  // The page's files change only with the launcher: nothing to revalidate,
  // but a new launcher must never show an old script.
  return "Content-Type: " + std::string(file.mime) + "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff";
}

}  // namespace skid::shell::win32
