#include "local/launch.h"

#include <filesystem>
#include <system_error>

#include "build_constants.h"
#include "local/discovery.h"
#include "local/fsio.h"
#include "local/steam.h"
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
  std::string steamRoot = steamInstall(dir);
  std::error_code ec;
  // Steam may have been removed while its library stayed behind.
  if (!steamRoot.empty() && !std::filesystem::exists(fsio::toPath(fsio::join(steamRoot, steamExe)), ec))
    steamRoot.clear();
  const Command cmd = gameCommand(dir, steamRoot, args);
  if (Error err = platform::startDetached(fsio::toPath(cmd.program), cmd.args, fsio::toPath(cmd.dir)))
    return errorf("couldn't start Skid: %w", err);
  return {};
}

bool GameRunning() { return platform::processRunning(gameExe); }

}  // namespace skid::local
