// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The game installer "skid-install.exe" that each Windows Patch
// zip carries, run for one operation at a time (install from a disc, update
// to 1.2, repair), its output followed line by line for progress and errors;
// and the hosted Skid 1.2 update, downloaded, checked against a pinned
// SHA-256 and unpacked when the installer can't update on its own.
//
// Paths are UTF-8 text. Every temporary folder is removed on every way out.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "base/progress.h"

namespace skid::local {

// The installer's name inside the Windows Patch zip (any letter case).
inline constexpr const char* installerName = "skid-install.exe";
// The label of the hosted update's download.
inline constexpr const char* update12Label = "Downloading the Skid 1.2 update";

// Unpacks the zip's top-level "skid-install.exe" (the last such entry, any
// letter case) into a new temporary folder "skid-install-…", calls fn with
// its path, and removes the folder again whatever happens.
Error WithInstaller(const std::string& zipPath, const std::function<Error(const std::string& installer)>& fn);

// Installs the game files from a disc (drive, folder or image) into target,
// refusing the disc's own folder before anything is unpacked.
Error InstallGameFiles(const Context& ctx, const std::string& zipPath, const std::string& source,
                       const std::string& target, const Stages& stages);

// Brings gameDir to version 1.2: the installer on its own first (with the
// disc when one is known), then from the hosted update at url, checked
// against sha256.
Error UpdateGame(const Context& ctx, const std::string& installer, const std::string& gameDir, const std::string& disc,
                 const Stages& stages, const std::string& url, const std::string& sha256);

// Downloads the hosted update into workDir, checks its pinned SHA-256 and
// unpacks its three files into workDir/"skid-1.2"; returns that folder.
Result<std::string> FetchUpdate12(const Context& ctx, const std::string& url, const std::string& sha256,
                                  const std::string& workDir, const Progress& progress);

// Repairs the bad paths of a file check: the disc's files through the
// installer's "--repair", then the 1.2 update's files through UpdateGame.
Error RepairGame(const Context& ctx, const std::string& installer, const std::string& gameDir, const std::string& disc,
                 const Stages& stages, const std::vector<std::string>& bad, const std::string& url,
                 const std::string& sha256);

// The built-in address and pinned SHA-256 of the hosted 1.2 update (build
// constants; the App's hosted12 starts from these). Without a configured
// address: http://<host of the built-in update file host>/skid-1.2-update/1.2/skid-1.2-update.zip.
// Without a configured digest: 64 zeros, which no download matches.
std::string builtinUpdate12URL();
std::string builtinUpdate12SHA256();

}  // namespace skid::local
