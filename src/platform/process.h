// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Other programs: running, started, or piped.
//
//   processRunning(exeName)                  whether such a program runs
//   startDetached(program, args, workDir)    a program that outlives the launcher
//   WineMissing                              a Windows program and no Wine
//   PipedChild                               a child whose output is read
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/error.h"

namespace skid::platform {

// True when a process runs whose executable file name equals exeName
// without regard to letter case; false when the list can't be read.
bool processRunning(const std::string& exeName);

// Starts a program that outlives the launcher: arguments passed unchanged
// (Windows quoting applied where the OS needs it), working folder set, no
// waiting. The error says why the program couldn't start.
//
// Here and in PipedChild::start, Linux runs a Windows program (its file
// begins with "MZ") through Wine: the program "SKID_WINE" names, else `wine`
// on the PATH, given the program's full path and then the arguments. When
// there is no Wine the error is a WineMissing.
Error startDetached(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::filesystem::path& workDir);

// A Windows program had to run through Wine and none was found.
struct WineMissing : ErrorNode {
  std::string program;  // the Windows program's file name
  std::string text() const override {
    return program + " is a Windows program and Wine isn't installed; install Wine, or set SKID_WINE to the Wine program";
  }
};

// A child whose standard output is piped to the launcher; standard input and
// error go to the null device; it inherits the working folder and the
// environment. It is killed when its context ends.
class PipedChild {
 public:
  static Result<std::unique_ptr<PipedChild>> start(const std::filesystem::path& program,
                                                   const std::vector<std::string>& args,
                                                   const Context& ctx);
  virtual ~PipedChild() = default;
  // Reads what the child wrote; 0 at the end of its output.
  virtual Result<size_t> read(char* buffer, size_t size) = 0;
  // Waits for the child to end; its exit status (a killed child gives a non-zero status).
  virtual Result<int> wait() = 0;
};

}  // namespace skid::platform
