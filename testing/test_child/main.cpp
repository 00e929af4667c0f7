// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The child program of the tests. Started with a mode it does what the
// process tests ask of it:
//   record FILE ARGS...   writes its record (below) of ARGS to FILE
//   print TEXT CODE       writes TEXT to standard output, exits with CODE
//   hang TEXT             writes TEXT, then sleeps for a minute
//   fds FILE              writes the open descriptors above 2 to FILE, one a
//                         line ("-" for standard output; nothing on Windows)
//   handover, listen      the single-instance modes (instance.cpp)
// Started any other way it stands in for Skid.exe and steam.exe in the
// launch tests: it writes its record of all its arguments to the file named
// by SKID_RECORDER_OUT, and when SKID_RECORDER_HOLD names a file it keeps
// running until that file exists (at most a minute), so that a test can see
// it in the process list.
//
// A record is {"args": [...], "dir": "...", "program": "Skid.exe"}: the
// arguments, the working folder and the program's file name, as UTF-8.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/fsio.h"
#include "base/ignore.h"
#include "instance.h"
#include "platform/args.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <dirent.h>
#endif

namespace fs = std::filesystem;
using skid::fsio::fromPath;
using skid::fsio::toPath;

namespace {

// The program's file name as UTF-8; argv[0] is in the system's encoding.
std::string programName(int argc, char** argv) {
  return argc > 0 ? fromPath(fs::path(argv[0]).filename()) : "";
}

// Written aside and renamed, so that a reader sees all of it or nothing.
void writeAtomically(const std::string& target, const std::string& text) {
  skid::ignore(skid::fsio::replaceFile(target, text, fs::perms(0644)), "the test sees a missing file");
}

void writeRecord(const std::string& target, const std::string& program, std::vector<std::string> args) {
  nlohmann::json record;
  record["program"] = program;
  record["args"] = std::move(args);
  record["dir"] = fromPath(fs::current_path());
  writeAtomically(target, record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

int recordLaunch(const std::string& program, const std::vector<std::string>& args) {
  if (const char* out = std::getenv("SKID_RECORDER_OUT"); out && *out) writeRecord(out, program, args);
  if (const char* hold = std::getenv("SKID_RECORDER_HOLD"); hold && *hold) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!fs::exists(toPath(hold)) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

// The open descriptors above 2, one a line; listed without the listing's
// own descriptor so that it doesn't count.
std::string openDescriptors() {
  std::string list;
#ifndef _WIN32
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.') continue;
      int fd = std::atoi(e->d_name);
      if (fd > 2 && fd != ::dirfd(d)) list += std::string(e->d_name) + "\n";
    }
    ::closedir(d);
  }
#endif
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = programName(argc, argv);
  const std::vector<std::string> args = skid::platform::programArgs(argc, argv);
  const std::string mode = args.empty() ? "" : args[0];
  // The arguments after the mode.
  const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // the bytes as given, no CR added
#endif
  if (mode == "handover" || mode == "listen") return instanceMode(mode, rest);
  if (mode == "record") {
    if (rest.empty()) return 2;
    writeRecord(rest[0], program, {rest.begin() + 1, rest.end()});
    return 0;
  }
  if (mode == "print") {
    if (rest.size() < 2) return 2;
    std::fputs(rest[0].c_str(), stdout);
    return std::atoi(rest[1].c_str());
  }
  if (mode == "fds") {
    if (rest.empty()) return 2;
    // Listed before FILE is opened, so that it doesn't count.
    std::string list = openDescriptors();
    if (rest[0] == "-")
      std::fputs(list.c_str(), stdout);
    else
      writeAtomically(rest[0], list);
    return 0;
  }
  if (mode == "hang") {
    if (rest.empty()) return 2;
    std::fputs(rest[0].c_str(), stdout);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
  }
  return recordLaunch(program, args);
}
