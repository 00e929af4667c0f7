#pragma once
// The game's settings file: settings.ini in the data folder, shared
// with the game. The launcher knows 18 settings, rewrites only their lines and
// keeps every other line byte for byte; a save goes through path + ".tmp" and
// a rename.
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/error.h"

namespace skid::local {

// Setting name → value. Loaded: an absent name is not set in the file. Saved:
// an absent name leaves its lines alone, an empty value removes them.
using Settings = std::map<std::string, std::string>;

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
// header) and its lines in file order, the header line first.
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

// (section name, true) for a header line "[name]" (trimmed, at least 2
// characters); ("", false) otherwise.
std::pair<std::string, bool> sectionName(std::string_view line);
// The key of a setting line (text before the first "=", trimmed; non-empty,
// not starting with ";" or "#"); empty for any other line, headers included.
std::string keyName(std::string_view line);
// (setting name, true) for the first row of knownSettings whose section and
// file key equal the arguments exactly; ("", false) when none does.
std::pair<std::string, bool> settingAt(std::string_view section, std::string_view key);

// dataDir joined with "settings.ini".
std::string settingsPath();
// loadSettings(settingsPath()).
std::pair<Settings, Error> LoadSettings();
// The known settings the file sets (a later line wins); an empty map and the
// error when the file exists but can't be read.
std::pair<Settings, Error> loadSettings(const std::string& path);
// saveSettings(settingsPath(), changes).
Error SaveSettings(const Settings& changes);
// Merges changes into the file and replaces it through path + ".tmp" (mode
// 0644) and a rename. Refuses values with line breaks ("settings can't
// contain line breaks") and a "GameDir" without Skid.exe ("the game folder
// needs Skid.exe in it") without writing anything. Saves within this process
// are serialised (each is a read–merge–write of the shared file).
Error saveSettings(const std::string& path, const Settings& changes);

namespace detail {
// Tests only: the rename step of saveSettings (std::filesystem::rename when
// empty), so that a failing rename can be shown.
using RenameFn = std::function<std::error_code(const std::filesystem::path& from,
                                               const std::filesystem::path& to)>;
RenameFn& settingsRename();
}  // namespace detail

}  // namespace skid::local
