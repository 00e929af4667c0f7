// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The fake world of the Steam, discovery and launch tests: a registry that
// answers from maps, and Steam roots, libraries and game folders built in a
// temporary folder with Steam's own file shapes.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/files_test_support.h"
#include "base/fsio.h"
#include "build_constants.h"
#include "local/steam_files_test_support.h"
#include "platform/registry.h"
#include "platform/programs.h"

namespace skid::platform {

// A Steam root as a failed comparison shows it.
inline void PrintTo(const SteamPlace& p, std::ostream* os) {
  static constexpr const char* kinds[] = {"native", "flatpak", "snap"};
  *os << "{" << p.dir << ", " << kinds[static_cast<int>(p.kind)] << "}";
}

}  // namespace skid::platform

namespace skid::local::steamtest {

namespace fs = std::filesystem;
using platform::RegistryRoot;

class FakeRegistry : public platform::Registry {
 public:
  std::map<std::tuple<RegistryRoot, std::string, std::string>, std::string> values;
  std::map<std::pair<RegistryRoot, std::string>, std::vector<std::string>> subKeyLists;

  std::optional<std::string> readString(RegistryRoot root, const std::string& keyPath,
                                        const std::string& valueName) const override {
    auto it = values.find({root, keyPath, valueName});
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::vector<std::string>> subKeys(RegistryRoot root, const std::string& keyPath) const override {
    auto it = subKeyLists.find({root, keyPath});
    if (it == subKeyLists.end()) return std::nullopt;
    return it->second;
  }
};

// A FakeRegistry in place of the system's for the guard's lifetime.
struct RegistryGuard {
  std::shared_ptr<FakeRegistry> fake = std::make_shared<FakeRegistry>();
  platform::ScopedRegistry scope{fake};

  void setSteamPath(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                    const std::string& dir) {
    fake->values[{root, keyPath, valueName}] = dir;
  }
  // The current user's Steam, the first place steamRoots looks.
  void setUserSteam(const std::string& dir) {
    setSteamPath(RegistryRoot::CurrentUser, R"(Software\Valve\Steam)", "SteamPath", dir);
  }
  // An uninstall entry under one of the three lists.
  void addUninstall(RegistryRoot root, const std::string& list, const std::string& entry,
                    const std::string& displayName, const std::string& location) {
    fake->subKeyLists[{root, list}].push_back(entry);
    fake->values[{root, list + "\\" + entry, "DisplayName"}] = displayName;
    fake->values[{root, list + "\\" + entry, "InstallLocation"}] = location;
  }
};

using testfiles::writeText;

// Text as Steam quotes it: backslashes and quotes escaped.
inline std::string vdfQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Today's libraryfolders.vdf: one block per library.
inline std::string libraryFoldersText(const std::vector<std::string>& libraries) {
  std::string text = "\"libraryfolders\"\n{\n";
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    text += "\t\"" + std::to_string(i) + "\"\n\t{\n";
    text += "\t\t\"path\"\t\t" + vdfQuoted(libraries[i]) + "\n";
    text += "\t\t\"label\"\t\t\"\"\n\t\t\"contentid\"\t\t\"4739523491253471552\"\n";
    text += "\t\t\"totalsize\"\t\t\"0\"\n\t\t\"apps\"\n\t\t{\n";
    text += std::string("\t\t\t\"") + build::steamAppID + "\"\t\t\"1207959552\"\n\t\t}\n\t}\n";
  }
  return text + "}\n";
}

// The layout Steam wrote before mid-2021: bookkeeping values, then a number
// per library beyond the root mapping straight to its path.
inline std::string oldLibraryFoldersText(const std::vector<std::string>& libraries) {
  std::string text = "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1615651234\"\n";
  text += "\t\"ContentStatsID\"\t\t\"-2964322436781267012\"\n";
  for (std::size_t i = 0; i < libraries.size(); ++i)
    text += "\t\"" + std::to_string(i + 1) + "\"\t\t" + vdfQuoted(libraries[i]) + "\n";
  return text + "}\n";
}

// The text as an editor may save it: a UTF-8 byte-order mark in front and
// CRLF line ends.
inline std::string asEdited(const std::string& text) {
  std::string out = "\xEF\xBB\xBF";
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Today's libraryfolders.vdf in root's steamapps.
inline void writeLibraryFolders(const fs::path& root, const std::vector<std::string>& libraries) {
  writeText(root / "steamapps" / "libraryfolders.vdf", libraryFoldersText(libraries));
}

// The game's app manifest in a library, naming installDir.
inline void writeManifest(const fs::path& library, const std::string& installDir) {
  std::string text(fixtures::appManifestHead);
  std::string quoted = vdfQuoted(installDir);
  text += quoted.substr(1, quoted.size() - 2);
  text += fixtures::appManifestTail;
  writeText(library / "steamapps" / (std::string("appmanifest_") + build::steamAppID + ".acf"), text);
}

// A folder that holds the game: Skid.exe in it.
inline fs::path makeGameDir(const fs::path& dir) {
  writeText(dir / "Skid.exe", "MZ");
  return dir;
}

inline std::string text(const fs::path& p) { return fsio::fromPath(p); }

}  // namespace skid::local::steamtest
