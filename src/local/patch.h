// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The Windows Patch: a proxy dinput8.dll and a "patches" folder beside
// Skid.exe, installed from the release zip through a staging folder, with a
// record file of what was installed.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "base/zip.h"

namespace skid::local {

Error InstallPatch(const Context& ctx, const std::string& zipPath, const std::string& gameDir, const std::string& version);
Error UpdatePatch(const Context& ctx, const std::string& zipPath, const std::string& gameDir, const std::string& version);
Error UninstallPatch(const std::string& gameDir);

std::vector<std::string> PatchItems(const std::string& gameDir);
std::string PatchVersion(const std::string& gameDir);

}  // namespace skid::local
