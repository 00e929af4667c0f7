// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/startup_log.h"

#include <cctype>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "base/fsio.h"

namespace skid::startup_log {
namespace {

namespace fs = std::filesystem;

// The queue between the callers and the writing thread. Made once and never
// destroyed: the thread may still be at work while the process ends.
struct Log {
  std::mutex mu;
  std::condition_variable wake;     // a line was queued
  std::condition_variable written;  // the queue was emptied into the file
  std::string path;                 // "" before open()
  std::deque<std::string> queue;
  std::uint64_t queued = 0, done = 0;  // lines queued and written, ever
  bool started = false;
};

Log& theLog() {
  static Log* log = new Log;
  return *log;
}

bool valueChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '~' || c == '%';
}

bool wordStart(std::string_view text, size_t at) {
  return at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
}

// A log past kMaxBytes becomes the old log, replacing an older one.
void rotateIfFull(const fs::path& file) {
  std::error_code ec;
  if (auto size = fs::file_size(file, ec); !ec && size >= kMaxBytes) {
    fs::path old = file.parent_path() / kOldFileName;
    fs::remove(old, ec);
    fs::rename(file, old, ec);
  }
}

void writerLoop(Log& log) {
  std::unique_lock lock(log.mu);
  for (;;) {
    log.wake.wait(lock, [&] { return !log.queue.empty(); });
    std::deque<std::string> lines;
    lines.swap(log.queue);
    std::uint64_t upTo = log.queued;
    fs::path file = fsio::toPath(log.path);
    lock.unlock();
    {
      std::ofstream out(file, std::ios::app | std::ios::binary);
      for (const std::string& line : lines) out << line;
    }
    rotateIfFull(file);
    lock.lock();
    log.done = upTo;
    log.written.notify_all();
  }
}

std::vector<std::string> linesOf(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::string scrub(std::string_view text) {
  // Each marker keeps its own text and loses the value that follows it.
  static constexpr std::string_view markers[] = {"token=", "code=", "--launch-code ", "Bearer "};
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

std::string withoutQuery(std::string_view url) {
  return std::string(url.substr(0, url.find_first_of("?#")));
}

std::string open(const std::string& folder) {
  Log& log = theLog();
  flush();
  std::lock_guard lock(log.mu);
  log.path.clear();
  std::error_code ec;
  fs::path dir = fsio::toPath(folder);
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return {};
  fs::path file = dir / kFileName;
  rotateIfFull(file);
  log.path = fsio::fromPath(file);
  if (!log.started) {
    log.started = true;
    std::thread(writerLoop, std::ref(log)).detach();
  }
  return log.path;
}

std::string path() {
  Log& log = theLog();
  std::lock_guard lock(log.mu);
  return log.path;
}

void write(std::string_view text) {
  std::time_t now = std::time(nullptr);
  char stamp[32] = "";
  std::tm t{};
#ifdef _WIN32
  bool local = localtime_s(&t, &now) == 0;
#else
  bool local = localtime_r(&now, &t) != nullptr;
#endif
  if (local) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &t);
  std::string line = scrub(text);
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  line = std::string(stamp) + " " + line + "\n";

  Log& log = theLog();
  std::lock_guard lock(log.mu);
  if (log.path.empty()) return;
  log.queue.push_back(std::move(line));
  ++log.queued;
  log.wake.notify_one();
}

void flush() {
  Log& log = theLog();
  std::unique_lock lock(log.mu);
  std::uint64_t upTo = log.queued;
  log.written.wait(lock, [&] { return log.done >= upTo || !log.started; });
}

std::vector<std::string> tail(size_t count) {
  flush();
  std::string file = path();
  if (file.empty()) return {};
  fs::path current = fsio::toPath(file);
  std::vector<std::string> lines = linesOf(current);
  if (lines.size() < count) {
    std::vector<std::string> older = linesOf(current.parent_path() / kOldFileName);
    size_t from = older.size() > count - lines.size() ? older.size() - (count - lines.size()) : 0;
    lines.insert(lines.begin(), older.begin() + static_cast<std::ptrdiff_t>(from), older.end());
  }
  if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
  return lines;
}

}  // namespace skid::startup_log
