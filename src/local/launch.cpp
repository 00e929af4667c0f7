#include "local/launch.h"
#include "local/launch_internal.h"

#include <filesystem>
#include <system_error>

#include "base/fsio.h"
#include "build_constants.h"
#include "local/discovery.h"
#include "local/steam.h"
#include "local/steam_internal.h"
#include "platform/platform.h"

namespace skid::local {

namespace {
constexpr const char* steamExe = "steam.exe";
}  // namespace

Command gameCommand(const std::string& gameDir, const std::string& steamRoot, const std::vector<std::string>& args) {
  Command cmd;
  if (!steamRoot.empty()) {
    cmd.program = fsio::join(steamRoot, steamExe);
    cmd.args = {"-applaunch", build::steamAppID};
  } else {
    cmd.program = fsio::join(gameDir, gameExe);
    cmd.dir = gameDir;
  }
  cmd.args.insert(cmd.args.end(), args.begin(), args.end());
  return cmd;
}

Error StartGame(const std::vector<std::string>& args) {
  const std::string dir = GameDir();
  if (dir.empty() || !holdsGame(dir)) return newError("Skid isn't installed; choose its folder first");
  const std::string steamRoot = steamInstall(dir);
  Command cmd = gameCommand(dir, steamRoot, args);
  bool withoutSteam = false;
  std::error_code ec;
  if (!steamRoot.empty() && !std::filesystem::exists(fsio::toPath(cmd.program), ec)) {
    // A Linux Steam root holds no steam.exe: the system's Steam client takes
    // the same request. Without one, Steam may have been removed while its
    // library stayed behind, and the game starts directly.
    if (std::string client = platform::steamClient(); !client.empty()) {
      cmd.program = client;
    } else {
      cmd = gameCommand(dir, "", args);
      withoutSteam = true;
    }
  }
  if (Error err = platform::startDetached(fsio::toPath(cmd.program), cmd.args, fsio::toPath(cmd.dir))) {
    if (withoutSteam && as<platform::WineMissing>(err))
      return newError("couldn't start Skid: neither Steam nor Wine is installed; install Steam, or Wine to start Skid without it");
    return errorf("couldn't start Skid: %w", err);
  }
  return {};
}

bool GameRunning() { return platform::processRunning(gameExe); }

}  // namespace skid::local
