// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files.h"
#include "platform/env.h"

namespace skid::platform {

Result<FileID> fileIdentity(const std::filesystem::path& path) {
  struct stat st;
  // stat follows symbolic links, so a link and its target give the same identity.
  if (::stat(path.c_str(), &st) != 0) return failure(systemError("stat", path.string(), errno));
  return FileID{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

Error createNewFile(const std::filesystem::path& path) {
  // O_EXCL makes an existing file, or a link of that name, an error instead of opening it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return systemError("open", path.string(), errno);
  ::close(fd);
  return {};
}

std::string getEnv(const char* name) {
  const char* v = std::getenv(name);
  // Unset and empty variables look alike to callers.
  return v ? std::string(v) : std::string();
}

std::string userConfigDir() {
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and HOME decides; without either
  // the result is empty.
  if (std::string x = getEnv("XDG_CONFIG_HOME"); !x.empty() && x[0] == '/') return x;
  if (std::string home = getEnv("HOME"); !home.empty()) return home + "/.config";
  return "";
}

}  // namespace skid::platform
