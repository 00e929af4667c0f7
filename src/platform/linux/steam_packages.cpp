// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Steam from Flathub and from the Snap Store keeps its root inside the
// package's own data folder in the user's home, where no registry stand-in
// looks; a folder left behind without its steamapps is no Steam.
#include <array>
#include <filesystem>

#include "platform/env.h"
#include "platform/programs.h"

namespace skid::platform {

std::vector<SteamPlace> packagedSteamRoots() {
  struct Place {
    const char* relToHome;
    SteamKind kind;
  };
  static constexpr std::array<Place, 3> places{{
      {".var/app/com.valvesoftware.Steam/.local/share/Steam", SteamKind::flatpak},
      {".var/app/com.valvesoftware.Steam/data/Steam", SteamKind::flatpak},
      {"snap/steam/common/.local/share/Steam", SteamKind::snap},
  }};
  std::vector<SteamPlace> roots;
  const std::string home = getEnv("HOME");
  if (home.empty()) return roots;
  for (const Place& place : places) {
    std::string dir = home + "/" + place.relToHome;
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::path(dir) / "steamapps", ec)) roots.push_back({dir, place.kind});
  }
  return roots;
}

}  // namespace skid::platform
