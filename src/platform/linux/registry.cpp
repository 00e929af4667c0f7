// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Linux has no registry. The stand-in answers the Steam values from Steam's
// Linux install folders, so discovery finds a native Steam the same way it
// finds the Windows one; it has no uninstall entries.
#include <cstdlib>
#include <filesystem>

#include "base/fold.h"
#include "platform/env.h"
#include "platform/registry.h"

namespace skid::platform {
namespace {

std::string homeDir() {
  return getEnv("HOME");
}

// The folder if it exists, else nothing.
std::optional<std::string> existing(const std::string& relToHome) {
  auto home = homeDir();
  if (home.empty()) return std::nullopt;
  std::string p = home + "/" + relToHome;
  std::error_code ec;
  if (!std::filesystem::is_directory(p, ec)) return std::nullopt;
  return p;
}

class SteamFolders : public Registry {
 public:
  std::optional<std::string> readString(RegistryRoot root, const std::string& keyPath,
                                        const std::string& valueName) const override {
    // Windows keys and value names ignore letter case; so does this.
    if (root == RegistryRoot::CurrentUser && equalFold(keyPath, "Software\\Valve\\Steam") &&
        equalFold(valueName, "SteamPath"))
      return existing(".steam/steam");
    if (root == RegistryRoot::LocalMachine && equalFold(keyPath, "SOFTWARE\\WOW6432Node\\Valve\\Steam") &&
        equalFold(valueName, "InstallPath"))
      return existing(".local/share/Steam");
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> subKeys(RegistryRoot, const std::string&) const override {
    return std::nullopt;
  }
};

}  // namespace

std::shared_ptr<const Registry> systemRegistry() { return std::make_shared<SteamFolders>(); }

}  // namespace skid::platform
