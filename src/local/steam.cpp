// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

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


std::vector<SteamRoot> steamRootList() {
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
  std::vector<SteamRoot> roots;
  auto add = [&](const std::string& dir, platform::SteamKind kind) {
    if (dir.empty()) return;
    // sameDir needs both folders to exist, so a missing folder is listed
    // however often it is named.
    if (std::any_of(roots.begin(), roots.end(), [&](const SteamRoot& r) { return sameDir(r.dir, dir); })) return;
    roots.push_back({cleanDir(dir), kind});
  };
  for (const Place& place : places) add(registryString(place.root, place.keyPath, place.value), platform::SteamKind::native);
  // A package's root that is also a native one (a link between them) stays
  // the native client's.
  for (const platform::SteamPlace& place : platform::packagedSteamRoots()) add(place.dir, place.kind);
  return roots;
}

std::vector<std::string> steamRoots() {
  std::vector<std::string> dirs;
  for (const SteamRoot& root : steamRootList()) dirs.push_back(root.dir);
  return dirs;
}

namespace {

bool isNumber(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The library an entry of libraryfolders names: today's block with its
// "path", or, in the older layout Steam wrote before mid-2021 (still on
// machines whose Steam folder was copied over), a number mapping straight to
// a path. Bookkeeping values ("ContentStatsID") name none.
const vdf* libraryPath(const std::string& key, const vdf& entry) {
  if (entry.isBlock()) return entry.get({"path"});
  return isNumber(key) ? &entry : nullptr;
}

}  // namespace

std::vector<std::string> steamLibraries(const std::string& root) {
  std::vector<std::string> libraries{root};
  auto file = readVDF(fsio::toPath(root) / "steamapps" / "libraryfolders.vdf");
  const vdf* folders = file ? file->get({"libraryfolders"}) : nullptr;
  if (!folders || !folders->isBlock()) return libraries;
  for (const auto& [key, entry] : *folders->keys) {
    const vdf* path = libraryPath(key, entry);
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

namespace {

bool ownsGame(const std::string& root, const std::string& gameDir) {
  std::string game = SteamGame(root);
  return !game.empty() && sameDir(game, gameDir);
}

}  // namespace

std::string steamRootOf(const std::vector<std::string>& roots, const std::string& gameDir) {
  for (const std::string& root : roots)
    if (ownsGame(root, gameDir)) return root;
  return "";
}

SteamRoot steamOwner(const std::string& gameDir) {
  for (const SteamRoot& root : steamRootList())
    if (ownsGame(root.dir, gameDir)) return root;
  return {};
}

std::string steamInstall(const std::string& gameDir) { return steamOwner(gameDir).dir; }

}  // namespace skid::local
