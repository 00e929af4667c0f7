#include "local/steam.h"
#include "local/steam_internal.h"

#include "base/localpath.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/fsio.h"
#include "build_constants.h"
#include "local/datadir.h"
#include "local/datadir_internal.h"
#include "local/vdf.h"

namespace skid::local {

namespace fs = std::filesystem;
using platform::RegistryRoot;

std::string registryString(RegistryRoot root, const std::string& keyPath, const std::string& valueName) {
  return platform::registry().readString(root, keyPath, valueName).value_or("");
}

std::string cleanDir(const std::string& dir) {
  fs::path p = fsio::toPath(dir);
  p.make_preferred();
  p = p.lexically_normal();
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return fsio::fromPath(p);
}

bool holdsGame(const std::string& dir) {
  std::error_code ec;
  return fs::exists(fsio::toPath(dir) / gameExe, ec);
}


std::vector<std::string> steamRoots() {
  struct Place {
    RegistryRoot root;
    const char* keyPath;
    const char* value;
  };
  static constexpr std::array<Place, 3> places{{
      {RegistryRoot::CurrentUser, R"(Software\Valve\Steam)", "SteamPath"},
      {RegistryRoot::LocalMachine, R"(SOFTWARE\WOW6432Node\Valve\Steam)", "InstallPath"},
      {RegistryRoot::LocalMachine, R"(SOFTWARE\Valve\Steam)", "InstallPath"},
  }};
  std::vector<std::string> roots;
  for (const Place& place : places) {
    std::string dir = registryString(place.root, place.keyPath, place.value);
    if (dir.empty()) continue;
    // sameDir needs both folders to exist, so a missing folder is listed
    // however often it is named.
    if (std::any_of(roots.begin(), roots.end(), [&](const std::string& r) { return sameDir(r, dir); })) continue;
    roots.push_back(cleanDir(dir));
  }
  return roots;
}

std::vector<std::string> steamLibraries(const std::string& root) {
  std::vector<std::string> libraries{root};
  auto file = readVDF(fsio::toPath(root) / "steamapps" / "libraryfolders.vdf");
  const vdf* folders = file ? file->get({"libraryfolders"}) : nullptr;
  if (!folders || !folders->isBlock()) return libraries;
  for (const auto& [key, entry] : *folders->keys) {
    // Leaves are the older layout (a number mapping straight to a path) or
    // bookkeeping values; only today's blocks name libraries.
    const vdf* path = entry.get({"path"});
    if (!path || path->value.empty()) continue;
    // One folder, however it is spelled (Steam on Linux names itself through
    // the link ~/.steam/steam and its real path), is one library. Folders
    // that don't exist can't be compared and are all kept.
    if (std::any_of(libraries.begin(), libraries.end(), [&](const std::string& l) { return sameDir(l, path->value); }))
      continue;
    libraries.push_back(path->value);
  }
  return libraries;
}

std::string SteamGame(const std::string& root) {
  if (root.empty()) return "";
  const std::string manifestName = std::string("appmanifest_") + build::steamAppID + ".acf";
  for (const std::string& library : steamLibraries(root)) {
    const fs::path apps = fsio::toPath(library) / "steamapps";
    auto manifest = readVDF(apps / manifestName);
    const vdf* installDir = manifest ? manifest->get({"AppState", "installdir"}) : nullptr;
    // The manifest names a folder under common/; one that would lead
    // elsewhere (absolute, a drive, "..") is not Steam's copy.
    if (!installDir || !isLocal(installDir->value)) continue;
    std::string candidate = cleanDir(fsio::fromPath(apps / "common" / fsio::toPath(installDir->value)));
    if (holdsGame(candidate)) return candidate;
  }
  return "";
}

std::string steamRootOf(const std::vector<std::string>& roots, const std::string& gameDir) {
  for (const std::string& root : roots) {
    std::string game = SteamGame(root);
    if (!game.empty() && sameDir(game, gameDir)) return root;
  }
  return "";
}

std::string steamInstall(const std::string& gameDir) { return steamRootOf(steamRoots(), gameDir); }

}  // namespace skid::local
