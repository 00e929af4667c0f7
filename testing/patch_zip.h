// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The fake release files of the fake world: a Windows Patch zip carrying
// the fake game installer (testing/fake_installer), the hosted Skid 1.2
// update zip, and fake discs (a folder, or a zip standing in for a disc
// image) holding the reference game. The zips are written by zip_maker.h:
// where zipToolAvailable() is false they can't be made and the callers skip.
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "reference_game.h"
#include "zip_maker.h"

namespace skid::testing {

// The files of a fake Windows Patch besides the installer: a proxy
// "dinput8.dll" and a "patches" folder (one name written with a backslash).
std::vector<ZipItem> patchItems(const std::string& version);

// A Windows Patch zip: patchItems, the installer program's bytes as
// "skid-install.exe" at the top level, and any extra entries after them.
Error makePatchZip(const std::filesystem::path& out, const std::filesystem::path& installerProgram,
                   const std::string& version = "1.3.0", const std::vector<ZipItem>& extra = {});

// The hosted 1.2 update's three files with the reference game's 1.2
// content, under the given names (default: "Skid.exe",
// "CACHE\GAMEDATA.PAK", "cache/gamedata.sig", spellings the launcher must
// accept), plus a file it must ignore.
std::vector<ZipItem> update12Items(const std::vector<std::string>& names = {"Skid.exe", "CACHE\\GAMEDATA.PAK",
                                                                           "cache/gamedata.sig"});
Error makeUpdate12Zip(const std::filesystem::path& out,
                      const std::vector<std::string>& names = {"Skid.exe", "CACHE\\GAMEDATA.PAK", "cache/gamedata.sig"});

// A fake disc: "autorun.inf" and the reference game under "game/" (the 1.0
// form by default, as the disc carries it), as a folder or as a zip that the
// fake installer reads as a disc image.
Error writeFakeDisc(const std::filesystem::path& dir, ExeForm exe = ExeForm::V10);
Error makeFakeDiscImage(const std::filesystem::path& out, ExeForm exe = ExeForm::V10);

}  // namespace skid::testing
