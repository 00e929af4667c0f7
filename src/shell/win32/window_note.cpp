// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/window_note.h"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "base/fsio.h"

namespace skid::shell::win32 {

namespace fs = std::filesystem;

WindowNote::WindowNote(std::string dataDir) : path_(fsio::join(dataDir, kWindowNoteName)) {}

bool WindowNote::stale() const {
  std::error_code ec;
  return fs::exists(fsio::toPath(path_), ec);
}

bool WindowNote::write() const {
  std::error_code ec;
  fs::create_directories(fsio::toPath(path_).parent_path(), ec);
  std::ofstream out(fsio::toPath(path_), std::ios::trunc);
  out << "the launcher's window was starting at " << std::time(nullptr) << "\n";
  return static_cast<bool>(out.flush());
}

void WindowNote::clear() const {
  std::error_code ec;
  fs::remove(fsio::toPath(path_), ec);
}

}  // namespace skid::shell::win32
