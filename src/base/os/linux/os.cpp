// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/os/os.h"

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skid::os {

namespace {

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

}  // namespace

void runDetached(std::function<void()> fn) { std::thread(std::move(fn)).detach(); }

// Owner-only from the start (0700), so that it is never open to others for
// a moment.
bool makePrivateDir(const std::filesystem::path& p, std::error_code& ec) {
  if (::mkdir(p.c_str(), 0700) == 0) return true;
  if (errno != EEXIST) ec = lastError();
  return false;
}

std::filesystem::path tempDirNamed() {
  for (const char* name : {"TMPDIR", "TMP", "TEMP"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return "temporary folder";
}

void setEnv(const std::string& name, const std::optional<std::string>& value) {
  if (value) ::setenv(name.c_str(), value->c_str(), 1);
  else ::unsetenv(name.c_str());
}

bool dropsTrailingDotOrSpace() { return false; }

NewFile::~NewFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::error_code NewFile::create(const std::filesystem::path& path, std::filesystem::perms mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return lastError();
  handle_ = fd;
  // The mode exactly as asked, whatever the umask: the file is still empty.
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return lastError();
  return {};
}

std::error_code NewFile::write(std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(static_cast<int>(handle_), data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lastError();
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

std::error_code NewFile::flush() { return ::fsync(static_cast<int>(handle_)) == 0 ? std::error_code() : lastError(); }

std::error_code NewFile::close() {
  return ::close(static_cast<int>(std::exchange(handle_, -1))) == 0 ? std::error_code() : lastError();
}

std::error_code renameDurably(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return lastError();
  std::filesystem::path dir = to.parent_path();
  if (dir.empty()) dir = ".";
  if (int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    (void)::fsync(fd);  // best effort, as said in os.h
    ::close(fd);
  }
  return {};
}

// libstdc++ looks at each entry with lstat and removes a link as a file,
// so std::filesystem's own removal never follows one here.
std::error_code removeTree(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::remove_all(p, ec);
  if (ec == std::errc::no_such_file_or_directory) return {};
  return ec;
}

}  // namespace skid::os
