#include "shell/win32/page_request.h"

#include <cctype>

namespace skid::shell::win32 {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool equalFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The path of `uri` below the origin, with the leading "/", or nothing.
bool pathOf(std::string_view uri, std::string_view& path) {
  // Scheme and host are case-insensitive; the view hands them over lower-cased
  // anyway, but a filter match is no promise of that.
  if (uri.size() < kPageOrigin.size() || !equalFold(uri.substr(0, kPageOrigin.size()), kPageOrigin)) return false;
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
  std::string path;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%') {
      int hi = i + 2 < raw.size() ? hexValue(raw[i + 1]) : -1;
      int lo = hi >= 0 ? hexValue(raw[i + 2]) : -1;
      if (lo < 0) return nullptr;
      path += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      path += raw[i];
    }
  }
  // Files are looked up by exact name, so "../" or a NUL can name nothing
  // but a file that is in the list.
  return files.find(path);
}

std::string pageHeaders(const Asset& file) {
  // The page's files change only with the launcher: nothing to revalidate,
  // but a new launcher must never show an old script.
  return "Content-Type: " + std::string(file.mime) + "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff";
}

}  // namespace skid::shell::win32
