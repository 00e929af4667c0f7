// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/system_info.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/env.h"
#include "platform/process.h"
#include "platform/programs.h"

namespace skid::platform {

namespace {

// PRETTY_NAME of os-release, without its quotes.
std::string distribution() {
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
      std::string v = line.substr(12);
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
      return v;
    }
  }
  return "Linux";
}

}  // namespace

std::string systemName() {
  std::string name = distribution();
  utsname u{};
  if (uname(&u) == 0) name += std::string(", ") + u.sysname + " " + u.release + " " + u.machine;
  return name;
}

std::string homeFolder() {
  if (std::string home = getEnv("HOME"); !home.empty()) return home;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

const char* homeSymbol() { return "~"; }

std::string userName() {
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
  return getEnv("USER");
}

std::string programFile() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? "" : self.string();
}

Error openFolder(const std::string& folder) {
  // The folder is one argument of xdg-open, never parsed by a shell.
  std::string opener = urlOpener();
  if (opener.empty()) return newError("couldn't open the folder: xdg-open isn't installed");
  if (Error err = startDetached(opener, {folder}, {})) return errorf("couldn't open the folder: %w", err);
  return {};
}

}  // namespace skid::platform
