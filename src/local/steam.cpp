#include "local/steam.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "build_constants.h"
#include "local/datadir.h"
#include "local/fsio.h"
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

namespace {

bool equalsASCIIFold(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// CON, NUL, COM1 and the like name devices in every folder on Windows, also
// with an extension or trailing spaces ("nul.txt", "CON ").
bool isDeviceName(std::string_view part) {
  part = part.substr(0, part.find('.'));
  while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
  for (std::string_view dev : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (equalsASCIIFold(part, dev)) return true;
  for (std::string_view dev : {"COM", "LPT"}) {
    if (!equalsASCIIFold(part.substr(0, 3), dev)) continue;
    std::string_view rest = part.substr(3);
    if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return true;
    if (rest == "\u00B9" || rest == "\u00B2" || rest == "\u00B3") return true;
  }
  return false;
}

}  // namespace

bool isLocalName(const std::string& name) {
  if (name.empty() || name.find(':') != std::string::npos) return false;
  if (name.front() == '/' || name.front() == '\\') return false;
  // Both separators count, whatever the platform: the name may come from a
  // file written on the other one.
  int depth = 0;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    std::string_view part(name.data() + start, end - start);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      if (isDeviceName(part)) return false;
      ++depth;
    }
    start = end + 1;
  }
  return true;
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
    if (!path || path->value.empty() || sameDir(path->value, root)) continue;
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
    if (!installDir || !isLocalName(installDir->value)) continue;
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
