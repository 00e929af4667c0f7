// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The reference game: a small, complete game folder whose files match the
// launcher's built-in manifest exactly. We don't ship the real game's files;
// tests and the demo use this one, and the built-in data is made from it
// (skid-reference-game data). Every byte is a function of the file's path,
// so the folder is the same on every machine.
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"

namespace skid::testing {

enum class ExeForm {
  V12,     // the 1.2 executable
  V12Alt,  // the second accepted form of the 1.2 executable
  V10,     // the 1.0 executable
};

// Every manifest path, "dlls/..." and "game/...", all five language texts
// included, sorted in byte order.
std::vector<std::string> referencePaths();
// The content of one manifest path ("game/Skid.exe" is the 1.2 form).
std::string referenceContent(const std::string& manifestPath);
std::string referenceExe(ExeForm form);

// Writes every game file into gameDir (one language text, "english.txt",
// as an install has) with the chosen executable; and the libraries.
Error writeReferenceGame(const std::filesystem::path& gameDir, ExeForm exe = ExeForm::V12);
Error writeReferenceDlls(const std::filesystem::path& dllDir);

// The notice texts that earlier Windows Patch releases carried: "LICENSE"
// in one version, "THIRD_PARTY_NOTICES.md" in four.
std::vector<std::string> noticeVersions(const std::string& name);

// The build data made from the reference game: file name → content
// ("manifest.txt", "skid-1.0.sha256", "skid-1.2-alt.txt", "notice-blobs.txt").
std::vector<std::pair<std::string, std::string>> buildData();

// Writes one file, creating its folders.
Error writeFileAt(const std::filesystem::path& path, const std::string& content);

}  // namespace skid::testing
