#pragma once
// The command StartGame runs: only the local module and its tests include
// this.
#include <string>
#include <vector>

#include "base/error.h"
#include "local/launch.h"

namespace skid::local {

// A process to start: program, its arguments, and the working folder (empty:
// the launcher's own).
struct Command {
  std::string program;
  std::vector<std::string> args;
  std::string dir;
  bool operator==(const Command&) const = default;
};

// Through steam.exe with "-applaunch" and the app id when steamRoot is set,
// else Skid.exe in gameDir with gameDir as working folder; args follow.
Command gameCommand(const std::string& gameDir, const std::string& steamRoot, const std::vector<std::string>& args);

}  // namespace skid::local
