#include "base/startup_log.h"

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "base/fsio.h"

namespace skid::startup_log {
namespace {

namespace fs = std::filesystem;

std::mutex mu;
std::string logPath;  // guarded by mu

bool valueChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '~' || c == '%';
}

bool wordStart(std::string_view text, size_t at) {
  return at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
}

}  // namespace

std::string scrub(std::string_view text) {
  // Each marker keeps its own text and loses the value that follows it.
  static constexpr std::string_view markers[] = {"token=", "code=", "--launch-code "};
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    bool masked = false;
    for (std::string_view m : markers) {
      if (text.substr(i, m.size()) != m || !wordStart(text, i)) continue;
      size_t end = i + m.size();
      while (end < text.size() && valueChar(text[end])) ++end;
      if (end == i + m.size()) continue;  // nothing after it
      out.append(m).append("***");
      i = end;
      masked = true;
      break;
    }
    if (!masked) out.push_back(text[i++]);
  }
  return out;
}

std::string open(const std::string& folder) {
  std::lock_guard lock(mu);
  logPath.clear();
  std::error_code ec;
  fs::path dir = fsio::toPath(folder);
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return {};
  fs::path file = dir / kFileName;
  if (auto size = fs::file_size(file, ec); !ec && size >= kMaxBytes) {
    fs::remove(dir / kOldFileName, ec);
    fs::rename(file, dir / kOldFileName, ec);
  }
  logPath = fsio::fromPath(file);
  return logPath;
}

std::string path() {
  std::lock_guard lock(mu);
  return logPath;
}

void write(std::string_view text) {
  std::lock_guard lock(mu);
  if (logPath.empty()) return;
  std::time_t now = std::time(nullptr);
  char stamp[32] = "";
  if (std::tm* t = std::localtime(&now)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", t);
  std::ofstream out(fsio::toPath(logPath), std::ios::app | std::ios::binary);
  std::string line = scrub(text);
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  out << stamp << " " << line << "\n";
}

}  // namespace skid::startup_log
