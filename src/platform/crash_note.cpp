// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <filesystem>

#include "base/fsio.h"
#include "platform/crash.h"

namespace skid::platform {

namespace {

std::string firstLine(const std::string& file) {
  auto text = fsio::readFile(file);
  if (!text) return "";
  return text->substr(0, text->find_first_of("\r\n"));
}

}  // namespace

std::string takeCrashNote(const std::string& dataDir) {
  std::string note = fsio::join(dataDir, kCrashNote);
  std::string file = firstLine(note);
  std::error_code ec;
  // Told once: the note becomes the record of the latest crash.
  std::filesystem::rename(fsio::toPath(note), fsio::toPath(fsio::join(dataDir, kLastCrash)), ec);
  return file;
}

std::string lastCrashFile(const std::string& dataDir) {
  std::string pending = firstLine(fsio::join(dataDir, kCrashNote));
  return pending.empty() ? firstLine(fsio::join(dataDir, kLastCrash)) : pending;
}

}  // namespace skid::platform
