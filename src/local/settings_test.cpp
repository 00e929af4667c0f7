// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/settings_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <regex>
#include <thread>

#include "local/datadir.h"
#include "local/datadir_internal.h"
#include "local/local_test_support.h"
#include "base/error_test_support.h"

namespace skid::local {
namespace {

namespace fs = std::filesystem;
using namespace localtest;

const std::string kDraw = "Graphics.SceneGraph.DrawDistanceScale";
const std::string kBloom = "Graphics.Render.PostProcess.HDR.Bloom.Enable";

// ---------------------------------------------------------------------------
// Lines

TEST(Settings, KnownSettingsTable) {
  ASSERT_EQ(knownSettings.size(), 18u);
  EXPECT_EQ(knownSettings.front().name, "LobbyServerURL");
  EXPECT_EQ(knownSettings[5].name, "GameDir");
  EXPECT_EQ(knownSettings[15].name, "ShowFPS");
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(knownSettings[i].section, "");
    EXPECT_EQ(knownSettings[i].key, knownSettings[i].name);
  }
  EXPECT_EQ(knownSettings[16].name, "DrawDistance");
  EXPECT_EQ(knownSettings[16].section, "Tweaks");
  EXPECT_EQ(knownSettings[16].key, kDraw);
  EXPECT_EQ(knownSettings[17].name, "Bloom");
  EXPECT_EQ(knownSettings[17].section, "Tweaks");
  EXPECT_EQ(knownSettings[17].key, kBloom);
}

TEST(Settings, TrimSpace) {
  struct Row {
    std::string in, want;
  } rows[] = {
      {"", ""},
      {"  a b  ", "a b"},
      {"\t\v\f\r\n a \r", "a"},
      {"\xC2\x85" "a" "\xC2\xA0", "a"},               // U+0085, U+00A0
      {"\xE1\x9A\x80" "a", "a"},                      // U+1680
      {"\xE2\x80\x80\xE2\x80\x8A" "a", "a"},          // U+2000, U+200A
      {"a\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF", "a"},  // U+2028, U+2029, U+202F
      {"\xE2\x81\x9F" "a\xE3\x80\x80", "a"},          // U+205F, U+3000
      {"a\xC2\xA0" "b", "a\xC2\xA0" "b"},             // inside stays
      {"\xE2\x80\x8B" "a", "\xE2\x80\x8B" "a"},       // U+200B is not white space
      {"\xEF\xBB\xBF" "a", "\xEF\xBB\xBF" "a"},       // nor is the byte-order mark
      {"a\xE2\x80", "a\xE2\x80"},                     // a cut-off character stays
      {"\xA0" "a", "\xA0" "a"},                       // a stray continuation byte stays
      {" \xC2\xA0 ", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(trimSpace(r.in), r.want) << ::testing::PrintToString(r.in);
}

TEST(Settings, LineKinds) {
  struct Row {
    std::string line;
    bool header;
    std::string section, key;
  } rows[] = {
      {"[Tweaks]", true, "Tweaks", ""},
      {"  [ Tweaks ]\r", true, "Tweaks", ""},
      {"\xC2\xA0[Tweaks]\xE3\x80\x80", true, "Tweaks", ""},
      {"[]", true, "", ""},
      {"[", false, "", ""},
      {"]", false, "", ""},
      {"[a=b]", true, "a=b", ""},
      {"[Tweaks] ; comment", false, "", ""},
      {"Relay=on", false, "", "Relay"},
      {"  Relay = on ; c\r", false, "", "Relay"},
      {"Relay=", false, "", "Relay"},
      {"=on", false, "", ""},
      {" = on", false, "", ""},
      {";GameDir=C:\\Games", false, "", ""},
      {"  # Relay=on", false, "", ""},
      {"Relay on", false, "", ""},
      {"", false, "", ""},
      {"\r", false, "", ""},
      {"a=b=c", false, "", "a"},
      {"\xEF\xBB\xBFRelay=on", false, "", "\xEF\xBB\xBFRelay"},
  };
  for (const auto& r : rows) {
    auto section = sectionName(r.line);
    EXPECT_EQ(section.has_value(), r.header) << ::testing::PrintToString(r.line);
    EXPECT_EQ(section.value_or(""), r.section) << ::testing::PrintToString(r.line);
    EXPECT_EQ(keyName(r.line), r.key) << ::testing::PrintToString(r.line);
  }
}

TEST(Settings, SettingAt) {
  struct Row {
    std::string section, key;
    bool found;
    std::string name;
  } rows[] = {
      {"", "Relay", true, "Relay"},
      {"", "GameDir", true, "GameDir"},
      {"Tweaks", kDraw, true, "DrawDistance"},
      {"Tweaks", kBloom, true, "Bloom"},
      {"", "relay", false, ""},
      {"Tweaks", "Relay", false, ""},
      {"", kDraw, false, ""},
      {"tweaks", kBloom, false, ""},
      {"", "DrawDistance", false, ""},
  };
  for (const auto& r : rows)
    EXPECT_EQ(settingAt(r.section, r.key), r.found ? std::optional(r.name) : std::nullopt) << r.section << "/" << r.key;
}

TEST(Settings, AppendAfterContent) {
  struct Row {
    std::vector<std::string> before;
    std::vector<std::string> after;
  } rows[] = {
      {{}, {"X=1"}},
      {{"", "  ", "\r"}, {"X=1", "", "  ", "\r"}},
      {{"[Tweaks]"}, {"[Tweaks]", "X=1"}},
      {{"[Tweaks]", "A=1", "", " \r"}, {"[Tweaks]", "A=1", "X=1", "", " \r"}},
      {{"A=1", "", "; c", ""}, {"A=1", "", "; c", "X=1", ""}},
  };
  for (const auto& r : rows) {
    iniBlock b{"s", r.before};
    b.appendAfterContent("X=1");
    EXPECT_EQ(b.lines, r.after) << ::testing::PrintToString(r.before);
  }
}

using SettingsFile = AppDataTest;

TEST_F(SettingsFile, ReadLines) {
  struct Row {
    std::string text;
    std::vector<std::string> want;
  } rows[] = {
      {"", {}},
      {"\n", {""}},
      {"\n\n\n", {""}},
      {"a", {"a"}},
      {"a\nb\n", {"a", "b"}},
      {"a\n\nb\n\n\n", {"a", "", "b"}},
      {"a\r\nb\r\n", {"a\r", "b\r"}},
      {"a\r\n\r\n", {"a\r", "\r"}},
      {"\xEF\xBB\xBF[x]\n", {"\xEF\xBB\xBF[x]"}},
  };
  for (const auto& r : rows) {
    writeText(at("f.txt"), r.text);
    auto lines = readLines(at("f.txt"));
    ASSERT_THAT(lines, IsOk());
    EXPECT_EQ(*lines, r.want) << ::testing::PrintToString(r.text);
  }
  auto missing = readLines(at("missing.txt"));
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->empty());
  fs::create_directories(at("dir"));
  EXPECT_FALSE(readLines(at("dir")));
}

TEST_F(SettingsFile, Loading) {
  struct Row {
    const char* what;
    std::string text;
    Settings want;
  } rows[] = {
      {"spaces around =", "  Relay = on \n", {{"Relay", "on"}}},
      {"the later line wins", "Relay=on\nRelay=off\n", {{"Relay", "off"}}},
      {"empty value", "Relay=\n", {{"Relay", ""}}},
      {"value keeps = and comments", "LobbyServerURL=http://x/?a=b ; note \n", {{"LobbyServerURL", "http://x/?a=b ; note"}}},
      {"Windows line ends", "Relay=on\r\n[Tweaks]\r\n" + kBloom + "=1\r\n", {{"Relay", "on"}, {"Bloom", "1"}}},
      {"Unicode spaces", "\xC2\xA0Relay\xE3\x80\x80=\xE2\x80\x80on\xC2\x85\n", {{"Relay", "on"}}},
      {"comments and unknown keys", "; GameDir=C:\\x\n# Relay=on\nFoo=1\nrelay=on\n", {}},
      {"tweak keys before any header", kDraw + "=2\n", {}},
      {"top-level keys inside a section", "[Tweaks]\nRelay=on\n", {}},
      {"lower-case section", "[tweaks]\n" + kBloom + "=1\n", {}},
      {"header with spaces", "[ Tweaks ]\n" + kDraw + "=1.5\n", {{"DrawDistance", "1.5"}}},
      {"an empty header is the top level again", "[Tweaks]\n[]\nRelay=on\n", {{"Relay", "on"}}},
      {"byte-order mark is part of the first line", "\xEF\xBB\xBFRelay=on\nOffline=1\n", {{"Offline", "1"}}},
      {"all of them",
       "LobbyServerURL=a\nRelay=b\nOffline=c\nDiscordPresence=d\nCrashUpload=e\nGameDir=f\nSaveDir=g\n"
       "FrameLimit=h\nVsync=i\nAnisotropy=j\nSkipIntro=k\nStateFeedPort=l\nStateFeedListen=m\n"
       "FeedCommandToken=n\nRecordRaces=o\nShowFPS=p\n[Tweaks]\n" + kDraw + "=q\n" + kBloom + "=r\n",
       {{"LobbyServerURL", "a"}, {"Relay", "b"}, {"Offline", "c"}, {"DiscordPresence", "d"},
        {"CrashUpload", "e"}, {"GameDir", "f"}, {"SaveDir", "g"}, {"FrameLimit", "h"}, {"Vsync", "i"},
        {"Anisotropy", "j"}, {"SkipIntro", "k"}, {"StateFeedPort", "l"}, {"StateFeedListen", "m"},
        {"FeedCommandToken", "n"}, {"RecordRaces", "o"}, {"ShowFPS", "p"}, {"DrawDistance", "q"},
        {"Bloom", "r"}}},
  };
  for (const auto& r : rows) {
    writeText(settingsPath(), r.text);
    auto settings = LoadSettings();
    EXPECT_TRUE(settings.has_value()) << r.what;
    EXPECT_EQ(settings.value_or(Settings{}), r.want) << r.what;
  }
}

TEST_F(SettingsFile, LoadingMissingAndUnreadable) {
  auto none = LoadSettings();
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  EXPECT_FALSE(fs::exists(dataDir())) << "a load creates nothing";

  fs::create_directories(settingsPath());  // exists, can't be read as a file
  auto settings = LoadSettings();
  ASSERT_FALSE(settings.has_value());
  EXPECT_TRUE(settings.error());
}

// ---------------------------------------------------------------------------
// Saving: the file before (nothing = missing), the changes, the file after.

struct SaveRow {
  const char* what;
  std::optional<std::string> before;
  Settings changes;
  std::string after;
};

const SaveRow kSaveRows[] = {
    {"an empty value removes the line, everything else stays",
     "; my settings\nRelay=on\n\n[Tweaks]\nFoo=1\n", {{"Relay", ""}}, "; my settings\n\n[Tweaks]\nFoo=1\n"},
    {"a new value replaces the first line and drops the second",
     "Relay=on\nOffline=1\nRelay=off\n", {{"Relay", "auto"}}, "Relay=auto\nOffline=1\n"},
    {"an empty value drops every line", "Relay=on\nOffline=1\nRelay=off\n", {{"Relay", ""}}, "Offline=1\n"},
    {"indentation, spaces and a comment are replaced",
     "  Relay = on ; relay\r\nOffline=1\n", {{"Relay", "off"}}, "Relay=off\nOffline=1\n"},
    {"a map without the setting leaves its lines alone, duplicates too",
     "Relay = a\nRelay=b\n", {{"Offline", "1"}}, "Relay = a\nRelay=b\nOffline=1\n"},
    {"a top-level setting goes above the first header",
     "[Tweaks]\n" + kDraw + "=2\n", {{"Relay", "on"}}, "Relay=on\n[Tweaks]\n" + kDraw + "=2\n"},
    {"a missing section is added after a blank line",
     "Relay=on\n", {{"Bloom", "0"}}, "Relay=on\n\n[Tweaks]\n" + kBloom + "=0\n"},
    {"a missing section on a missing file has no blank line before it",
     std::nullopt, {{"Bloom", "0"}}, "[Tweaks]\n" + kBloom + "=0\n"},
    {"a missing section on an empty file has no blank line before it",
     "", {{"Bloom", "0"}}, "[Tweaks]\n" + kBloom + "=0\n"},
    {"no blank line is added after a blank last line",
     "Relay=on\n  \n", {{"Bloom", "0"}}, "Relay=on\n  \n[Tweaks]\n" + kBloom + "=0\n"},
    {"a file of one line end counts as one blank line",
     "\n", {{"Bloom", "0"}}, "\n[Tweaks]\n" + kBloom + "=0\n"},
    {"an empty map on a missing file writes one line end", std::nullopt, {}, "\n"},
    {"an empty map keeps the file, trailing line ends folded to one",
     "; c\r\nFoo = 1\n\n\n", {}, "; c\r\nFoo = 1\n"},
    {"a tweak key before any header is not recognised",
     kDraw + "=3\n", {{"DrawDistance", "2"}}, kDraw + "=3\n\n[Tweaks]\n" + kDraw + "=2\n"},
    {"a lower-case [tweaks] is another section",
     "[tweaks]\n" + kBloom + "=1\n", {{"Bloom", "0"}, {"DrawDistance", "2"}},
     "[tweaks]\n" + kBloom + "=1\n\n[Tweaks]\n" + kDraw + "=2\n" + kBloom + "=0\n"},
    {"with two [Tweaks] sections the later one gets the new key",
     "[Tweaks]\nA=1\n[Other]\nB=2\n[Tweaks]\nC=3\n\n", {{"Bloom", "1"}},
     "[Tweaks]\nA=1\n[Other]\nB=2\n[Tweaks]\nC=3\n" + kBloom + "=1\n"},
    {"a known key in an earlier [Tweaks] is replaced in place",
     "[Tweaks]\n" + kBloom + "=1\n[Other]\n[Tweaks]\nC=3\n", {{"Bloom", "0"}},
     "[Tweaks]\n" + kBloom + "=0\n[Other]\n[Tweaks]\nC=3\n"},
    {"Windows line ends stay on lines left alone",
     "; c\r\nRelay=on\r\nOffline=1\r\n\r\n[Tweaks]\r\n" + kBloom + " = 1\r\nX=y\r\n",
     {{"Relay", "off"}, {"ShowFPS", "1"}, {"Bloom", "0"}, {"DrawDistance", "2"}},
     "; c\r\nRelay=off\nOffline=1\r\nShowFPS=1\n\r\n[Tweaks]\r\n" + kBloom + "=0\nX=y\r\n" + kDraw + "=2\n"},
    {"a comment with a GameDir assignment stays",
     "; GameDir=C:\\Old\n#Offline=1\n", {{"Offline", "0"}}, "; GameDir=C:\\Old\n#Offline=1\nOffline=0\n"},
    {"a known key in the wrong section stays and the setting is added at the top",
     "[Other]\nRelay=on\n", {{"Relay", "off"}}, "Relay=off\n[Other]\nRelay=on\n"},
    {"new top-level settings go after the last non-blank line of the top block",
     "Relay=on\n\n; end\n\n\n[Tweaks]\n", {{"Offline", "1"}, {"LobbyServerURL", "u"}},
     "Relay=on\n\n; end\nLobbyServerURL=u\nOffline=1\n\n\n[Tweaks]\n"},
    {"an all-blank top block gets the setting at its start",
     "\n\n[Tweaks]\n", {{"Relay", "on"}}, "Relay=on\n\n\n[Tweaks]\n"},
    {"added in table order",
     std::nullopt, {{"ShowFPS", "1"}, {"Bloom", "0"}, {"Relay", "on"}, {"DrawDistance", "2"}},
     "Relay=on\nShowFPS=1\n\n[Tweaks]\n" + kDraw + "=2\n" + kBloom + "=0\n"},
    {"names not in the table are never written",
     "Relay=on\n", {{"Foo", "1"}, {"relay", "x"}}, "Relay=on\n"},
    {"an empty value for a setting the file lacks adds nothing", "A=1\n", {{"Relay", ""}}, "A=1\n"},
    {"values are written as given",
     "Relay=on\n", {{"Relay", " spaced = \"x\" ; y"}}, "Relay= spaced = \"x\" ; y\n"},
    {"a byte-order mark keeps the first line unrecognised",
     "\xEF\xBB\xBFRelay=on\n", {{"Relay", "off"}}, "\xEF\xBB\xBFRelay=on\nRelay=off\n"},
    {"an empty header is the top level again",
     "[Tweaks]\n[]\nA=1\n", {{"Relay", "on"}}, "[Tweaks]\n[]\nA=1\nRelay=on\n"},
    {"a header keeps its spelling and carriage return",
     " [ Tweaks ] \r\nX=1\r\n", {{"Bloom", "0"}}, " [ Tweaks ] \r\nX=1\r\n" + kBloom + "=0\n"},
};

TEST_F(SettingsFile, Saving) {
  for (const auto& r : kSaveRows) {
    std::error_code ec;
    fs::remove_all(dataDir(), ec);
    if (r.before) writeText(settingsPath(), *r.before);
    Error err = SaveSettings(r.changes);
    ASSERT_THAT(err, IsOk()) << r.what;
    EXPECT_EQ(slurp(settingsPath()), r.after) << r.what;
    EXPECT_TRUE(testfiles::temporariesOf(settingsPath()).empty()) << r.what;

    // What was saved loads back, and saving the same again changes nothing.
    auto loaded = LoadSettings();
    ASSERT_TRUE(loaded.has_value());
    for (const auto& [name, value] : r.changes) {
      bool known = std::any_of(knownSettings.begin(), knownSettings.end(),
                               [&](const KnownSetting& k) { return k.name == name; });
      if (known && !value.empty()) {
        EXPECT_EQ((*loaded)[name], std::string(trimSpace(value))) << r.what << ": " << name;
      }
    }
    ASSERT_FALSE(SaveSettings(r.changes));
    EXPECT_EQ(slurp(settingsPath()), r.after) << r.what << " (second save)";
  }
}

TEST_F(SettingsFile, SaveCreatesTheDataFolder) {
  ASSERT_FALSE(SaveSettings({{"Relay", "on"}}));
  EXPECT_EQ(slurp(settingsPath()), "Relay=on\n");
#ifndef _WIN32
  using fs::perms;
  EXPECT_EQ(fs::status(dataDir()).permissions() & perms::mask, static_cast<perms>(0755));
  EXPECT_EQ(fs::status(settingsPath()).permissions() & perms::mask, static_cast<perms>(0644));
#endif
}

TEST_F(SettingsFile, GameDirWithTheGame) {
  fs::path game = fs::path(root) / "My Games" / "Skid";
  writeText(game / "Skid.exe", "MZ");
  std::string dir = fsio::fromPath(game);
  ASSERT_FALSE(SaveSettings({{"GameDir", dir}}));
  EXPECT_EQ(slurp(settingsPath()), "GameDir=" + dir + "\n");
  EXPECT_EQ(LoadSettings().value_or(Settings{})["GameDir"], dir);
}

TEST_F(SettingsFile, RefusalsWriteNothing) {
  fs::create_directories(at("nogame"));
  writeText(at("file"), "not a folder");
  struct Row {
    Settings changes;
    std::string message;
  } rows[] = {
      {{{"Relay", "on\noff"}}, "settings can't contain line breaks"},
      {{{"Relay", "on\r"}}, "settings can't contain line breaks"},
      {{{"Offline", "1"}, {"Unknown", "a\nb"}}, "settings can't contain line breaks"},
      {{{"Relay", ""}, {"Bloom", "\n"}}, "settings can't contain line breaks"},
      {{{"GameDir", at("nogame")}}, "the game folder needs Skid.exe in it"},
      {{{"GameDir", at("missing")}}, "the game folder needs Skid.exe in it"},
      {{{"GameDir", at("file")}}, "the game folder needs Skid.exe in it"},
      {{{"GameDir", at("nogame")}, {"Relay", "off"}}, "the game folder needs Skid.exe in it"},
  };
  const std::string before = "; mine\r\nRelay=on\r\nGameDir=C:\\Skid\r\n";
  for (const auto& r : rows) {
    // On a missing file nothing is created, not even the data folder.
    std::error_code ec;
    fs::remove_all(dataDir(), ec);
    Error err = SaveSettings(r.changes);
    ASSERT_TRUE(err);
    EXPECT_THAT(err, ErrorIs(r.message));
    EXPECT_FALSE(fs::exists(dataDir()));

    writeText(settingsPath(), before);
    err = SaveSettings(r.changes);
    ASSERT_TRUE(err);
    EXPECT_THAT(err, ErrorIs(r.message));
    EXPECT_EQ(slurp(settingsPath()), before);
    EXPECT_TRUE(testfiles::temporariesOf(settingsPath()).empty());
  }
}

TEST_F(SettingsFile, AFolderInTheFilesPlaceIsAnErrorAndLeavesNoTemporaryFile) {
  fs::create_directories(fs::path(settingsPath()) / "inside");
  Error err = SaveSettings({{"Relay", "on"}});
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs(::testing::HasSubstr(settingsPath())));
  EXPECT_TRUE(fs::is_directory(fs::path(settingsPath()) / "inside"));
  EXPECT_TRUE(testfiles::temporariesOf(settingsPath()).empty());
}

// A file where the data folder should be: the save fails and writes
// nothing. Linux already refuses the read ("not a directory"); Windows reads
// the path as missing and refuses the folder's creation.
TEST_F(SettingsFile, AFileInTheDataFoldersPlaceIsAnError) {
  writeText(at("blocked"), "a file");
  Error err = saveSettingsAt(at("blocked/settings.ini"), {{"Relay", "on"}});
  ASSERT_TRUE(err);
#ifndef _WIN32
  EXPECT_THAT(err, ErrorIs("open " + at("blocked/settings.ini") + ": not a directory"));
  EXPECT_FALSE(loadSettingsAt(at("blocked/settings.ini")).has_value());
#endif
  EXPECT_EQ(slurp(at("blocked")), "a file");
  EXPECT_TRUE(loadSettingsAt(at("blocked/settings.ini")).value_or(Settings{}).empty());
}

// A game or data folder others can write to may hold anything under a
// name the save could use: a temporary that is a link to one of the
// player's files, or a folder. None of it is followed or written through;
// each is removed when it is named like a save's leftover, and the save
// goes to a name nobody could guess.
TEST_F(SettingsFile, PlantedTemporariesAreNeverWrittenThrough) {
  writeText(settingsPath(), "Relay=on\n");
  writeText(at("players-file"), "the player's own\n");
  const std::string leftover = settingsPath() + ".0123456789abcdef.tmp";
  std::error_code noLinks;  // Windows makes links only for some users, Wine none
  fs::create_symlink(at("players-file"), settingsPath() + ".tmp", noLinks);
  if (noLinks) GTEST_SKIP() << "this system makes no links: " << noLinks.message();
  fs::create_symlink(at("players-file"), leftover);
  fs::create_directories(settingsPath() + ".fedcba9876543210.tmp" + "/inside");  // not a leftover of ours: a folder

  ASSERT_FALSE(SaveSettings({{"Relay", "off"}}));
  EXPECT_EQ(slurp(settingsPath()), "Relay=off\n");
  EXPECT_FALSE(fs::is_symlink(settingsPath()));
  EXPECT_EQ(slurp(at("players-file")), "the player's own\n");
  EXPECT_TRUE(fs::is_symlink(settingsPath() + ".tmp")) << "not named like a save's temporary: left alone";
  EXPECT_FALSE(fs::is_symlink(leftover)) << "a leftover's name: removed, not followed";
  EXPECT_TRUE(fs::is_directory(settingsPath() + ".fedcba9876543210.tmp/inside"));
}

TEST_F(SettingsFile, ATemporaryThatCantBeCreatedIsAnError) {
  Error err = fsio::replaceFile(at("missing/settings.ini"), "x", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs(::testing::StartsWith("open " + at("missing/settings.ini") + ".")));
  EXPECT_THAT(err, ErrorIs(::testing::HasSubstr(".tmp: ")));
  EXPECT_TRUE(isNotExist(err)) << err.text();
}

TEST_F(SettingsFile, FailedRenameRemovesTheTemporaryFile) {
  writeText(settingsPath(), "Relay=on\r\n");
  fs::path seenFrom;
  detail::settingsRename() = [&](const fs::path& from, const fs::path&) {
    seenFrom = from;
    EXPECT_EQ(slurp(from), "Relay=off\n") << "the temporary file holds the new text";
#ifndef _WIN32
    EXPECT_EQ(fs::status(from).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
#endif
    return std::make_error_code(std::errc::permission_denied);
  };
  Error err = SaveSettings({{"Relay", "off"}});
  detail::settingsRename() = nullptr;
  ASSERT_TRUE(err);
  const std::string tmp = fsio::fromPath(seenFrom);
  EXPECT_TRUE(std::regex_match(tmp, std::regex(std::regex_replace(settingsPath(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                                               R"(\.[0-9a-f]{16}\.tmp)")))
      << tmp;
  EXPECT_THAT(err, ErrorIs("rename " + tmp + " " + settingsPath() + ": permission denied"));
  EXPECT_TRUE(testfiles::temporariesOf(settingsPath()).empty());
  EXPECT_EQ(slurp(settingsPath()), "Relay=on\r\n");
}

TEST_F(SettingsFile, ALeftoverTemporaryFileIsRemoved) {
  writeText(settingsPath() + ".0123456789abcdef.tmp", std::string(1000, 'x'));
  ASSERT_FALSE(SaveSettings({{"Relay", "on"}}));
  EXPECT_EQ(slurp(settingsPath()), "Relay=on\n");
  EXPECT_TRUE(testfiles::temporariesOf(settingsPath()).empty());
}

// Each save is a read–merge–write of the whole file; serialised, no change
// is lost when many threads save different settings at once.
TEST_F(SettingsFile, ConcurrentSavesLoseNothing) {
  writeText(settingsPath(), "; shared with the game\r\n");
  std::vector<std::thread> threads;
  std::vector<Error> errors(knownSettings.size());
  for (size_t i = 0; i < knownSettings.size(); ++i)
    threads.emplace_back([&, i] {
      if (knownSettings[i].name == "GameDir") return;
      errors[i] = SaveSettings({{std::string(knownSettings[i].name), std::to_string(i)}});
    });
  for (auto& t : threads) t.join();
  for (const auto& e : errors) EXPECT_THAT(e, IsOk());
  auto loaded = LoadSettings();
  ASSERT_TRUE(loaded.has_value());
  Settings& settings = *loaded;
  EXPECT_EQ(settings.size(), knownSettings.size() - 1);
  for (size_t i = 0; i < knownSettings.size(); ++i)
    if (knownSettings[i].name != "GameDir") {
      EXPECT_EQ(settings[std::string(knownSettings[i].name)], std::to_string(i));
    }
  EXPECT_EQ(slurp(settingsPath()).rfind("; shared with the game\r\n", 0), 0u);
  EXPECT_TRUE(testfiles::temporariesOf(settingsPath()).empty());
}

}  // namespace
}  // namespace skid::local
