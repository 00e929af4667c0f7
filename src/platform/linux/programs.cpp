// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Starting Windows programs through Wine, and finding programs on the PATH.
#include "platform/linux/programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "platform/env.h"
#include "platform/process.h"
#include "platform/programs.h"

namespace skid::platform {
namespace {

// Every Windows executable (DOS stub, then the PE image) begins with "MZ".
bool isWindowsProgram(const std::filesystem::path& program) {
  std::ifstream in(program, std::ios::binary);
  char magic[2] = {};
  return in.read(magic, sizeof magic) && magic[0] == 'M' && magic[1] == 'Z';
}

bool isExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

Error wineMissing(const std::filesystem::path& program) {
  auto node = std::make_shared<WineMissing>();
  node->program = program.filename().string();
  return Error(std::move(node));
}

// SKID_WINE names a program on the PATH or a file; else `wine` on the PATH.
Result<std::string> findWine(const std::filesystem::path& program) {
  std::string wine = getEnv("SKID_WINE");
  if (wine.empty()) {
    std::string found = findOnPath("wine");
    if (found.empty()) return failure(wineMissing(program));
    return found;
  }
  std::string found = wine.find('/') == std::string::npos ? findOnPath(wine) : std::filesystem::absolute(wine).string();
  if (found.empty() || !isExecutableFile(found))
    return failure(errorf("SKID_WINE names %q, which isn't a program; set it to the Wine program, or unset it to use wine", wine));
  return found;
}

}  // namespace

std::string findOnPath(const std::string& name) {
  const std::string path = getEnv("PATH");
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    start = end + 1;
    // Empty or relative entries would depend on the working folder: skipped.
    if (dir.empty() || dir[0] != '/') continue;
    std::string candidate = dir + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
  }
  return {};
}

Result<Invocation> invocationFor(const std::filesystem::path& program, const std::vector<std::string>& args) {
  if (!isWindowsProgram(program)) return Invocation{program.string(), args};
  auto wine = findWine(program);
  if (!wine) return failure(wine.error());
  // The child may start in another folder: Wine gets a path that holds there.
  Invocation run{*wine, {std::filesystem::absolute(program).string()}};
  run.args.insert(run.args.end(), args.begin(), args.end());
  return run;
}

std::string steamClient() { return findOnPath("steam"); }
std::string flatpakProgram() { return findOnPath("flatpak"); }
std::string urlOpener() { return findOnPath("xdg-open"); }

}  // namespace skid::platform
