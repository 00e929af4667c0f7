// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The settings file's parts under LoadSettings and SaveSettings: only the
// local module and its tests include this.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/fsio.h"
#include "local/settings.h"

namespace skid::local {

struct KnownSetting {
  std::string_view name;     // the name in Settings
  std::string_view section;  // empty: before any section header
  std::string_view key;      // the key written in the file
};

// The settings the launcher handles, in the order missing ones are added.
inline constexpr std::array<KnownSetting, 18> knownSettings{{
    {"LobbyServerURL", "", "LobbyServerURL"},
    {"Relay", "", "Relay"},
    {"Offline", "", "Offline"},
    {"DiscordPresence", "", "DiscordPresence"},
    {"CrashUpload", "", "CrashUpload"},
    {"GameDir", "", "GameDir"},
    {"SaveDir", "", "SaveDir"},
    {"FrameLimit", "", "FrameLimit"},
    {"Vsync", "", "Vsync"},
    {"Anisotropy", "", "Anisotropy"},
    {"SkipIntro", "", "SkipIntro"},
    {"StateFeedPort", "", "StateFeedPort"},
    {"StateFeedListen", "", "StateFeedListen"},
    {"FeedCommandToken", "", "FeedCommandToken"},
    {"RecordRaces", "", "RecordRaces"},
    {"ShowFPS", "", "ShowFPS"},
    {"DrawDistance", "Tweaks", "Graphics.SceneGraph.DrawDistanceScale"},
    {"Bloom", "Tweaks", "Graphics.Render.PostProcess.HDR.Bloom.Enable"},
}};

// One section of a file being rewritten: its name (empty before the first
// header) and its lines in file order, the header line first. The type
// keeps its given name, lower-case as it is.
struct iniBlock {
  std::string section;
  std::vector<std::string> lines;

  // Inserts line directly after the block's last line that is not blank
  // after trimming; at the start when there is none.
  void appendAfterContent(const std::string& line);
};

// Removes white space as Unicode defines it (ASCII space, \t \n \v \f \r,
// U+0085, U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000, in UTF-8) from both ends, like Go's strings.TrimSpace.
std::string_view trimSpace(std::string_view text);

// The file's lines: split at "\n" after every "\n" at the very end is
// removed; a "\r" stays part of its line. A missing or empty file gives no
// lines and no error; any other read failure gives its error.
Result<std::vector<std::string>> readLines(const std::string& path);

// The section name of a header line "[name]" (trimmed, at least 2
// characters); nothing for any other line.
std::optional<std::string> sectionName(std::string_view line);
// The key of a setting line (text before the first "=", trimmed; non-empty,
// not starting with ";" or "#"); empty for any other line, headers included.
std::string keyName(std::string_view line);
// The setting name of the first row of knownSettings whose section and file
// key equal the arguments exactly; nothing when none does.
std::optional<std::string> settingAt(std::string_view section, std::string_view key);

// The known settings the file sets (a later line wins); the error when the
// file exists but can't be read.
Result<Settings> loadSettingsAt(const std::string& path);
// Merges changes into the file and replaces it through path + ".tmp" (mode
// 0644) and a rename. Refuses values with line breaks ("settings can't
// contain line breaks") and a "GameDir" without Skid.exe ("the game folder
// needs Skid.exe in it") without writing anything. Saves within this process
// are serialised (each is a read–merge–write of the shared file).
Error saveSettingsAt(const std::string& path, const Settings& changes);

namespace detail {
// Tests only: the rename step of saveSettingsAt (std::filesystem::rename when
// empty), so that a failing rename can be shown.
fsio::RenameFn& settingsRename();
}  // namespace detail

// dataDir joined with "settings.ini".
std::string settingsPath();

}  // namespace skid::local
