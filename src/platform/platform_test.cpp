// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>

#include "base/tempdir.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/credentials.h"
#include "platform/platform_test_support.h"
#include "base/error_test_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace skid::platform {
namespace {

using testing::tempDir;

// ---------------------------------------------------------------------------
// Registry

class FakeRegistry : public Registry {
 public:
  // The root is ignored and both names are compared exactly, so only the pair K and V has a value.
  // Every other lookup gives nullopt.
  std::optional<std::string> readString(RegistryRoot, const std::string& key, const std::string& value) const override {
    if (key == "K" && value == "V") return "fake";
    return std::nullopt;
  }
  // Gives the same two names whatever is asked, so a list of exactly two shows that a fake
  // answered.
  std::optional<std::vector<std::string>> subKeys(RegistryRoot, const std::string&) const override {
    return std::vector<std::string>{"a", "b"};
  }
};

TEST(Registry, ScopedFakeReplacesAndRestores) {
  // Taken before a fake is installed: the address tells which registry is in force, and the last
  // check compares against it.
  const Registry* system = &registry();
  {
    ScopedRegistry fake(std::make_shared<FakeRegistry>());
    EXPECT_EQ(registry().readString(RegistryRoot::CurrentUser, "K", "V"), "fake");
    {
      // A second scope inside the first. When it ends a fake must still be in force, not the
      // system's registry, which the subKeys check after this block relies on.
      ScopedRegistry inner(std::make_shared<FakeRegistry>());
      EXPECT_NE(&registry(), system);
    }
    EXPECT_EQ(registry().subKeys(RegistryRoot::LocalMachine, "x")->size(), 2u);
  }
  EXPECT_EQ(&registry(), system);
}

#ifdef _WIN32

// The real registry: a key written here under HKCU and removed afterwards.
class WindowsRegistry : public ::testing::Test {
 protected:
  // Root of everything the fixture writes. SetUp and TearDown delete the whole tree below it, so
  // it must not name a key that anything else uses.
  static constexpr const wchar_t* kKey = L"Software\\SkidLauncherTest";
  void SetUp() override {
    // Clears what an interrupted run may have left. The result is ignored, since normally there is
    // no such key.
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    HKEY k;
    // Creates the missing parent keys too, so one call makes the whole path. It is an ASSERT
    // because k holds no usable handle when the call fails.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\SkidLauncherTest\\Valve\\Steam", 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    setString(k, L"SteamPath", REG_SZ, L"c:/program files (x86)/steam");
    setString(k, L"Expandable", REG_EXPAND_SZ, L"%ProgramFiles%\\Steam");
    setString(k, L"Unicode", REG_SZ, L"C:\\Spiele\\Sk\u00efd \u30b2\u30fc\u30e0");
    // Stored, but with no text: setString still writes the terminator. This keeps "empty" apart
    // from "missing" in the reading test.
    setString(k, L"Empty", REG_SZ, L"");
    // A value that exists but isn't a string; readString is expected to answer nullopt for it.
    DWORD n = 7;
    RegSetValueExW(k, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n);
    RegCloseKey(k);
    // Mixed letter case, a space and braces, so the listing test sees names come back unaltered.
    // Each pass reuses k and closes it before the next.
    for (const wchar_t* sub : {L"Zeta", L"alpha", L"Beta {1}"}) {
      std::wstring path = std::wstring(kKey) + L"\\Uninstall\\" + sub;
      ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                                nullptr, &k, nullptr),
                ERROR_SUCCESS);
      RegCloseKey(k);
    }
  }
  // GoogleTest calls this even when SetUp or the test body failed, so the keys go in those cases
  // too.
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
  static void setString(HKEY k, const wchar_t* name, DWORD type, const std::wstring& v) {
    // The size is in bytes and counts the terminating null. With Windows' two-byte wchar_t, an
    // empty string is (0 + 1) * 2 = 2 bytes.
    RegSetValueExW(k, name, 0, type, reinterpret_cast<const BYTE*>(v.c_str()),
                   static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
  }
};

// Slashes and variables must come back untouched and UTF-16 text as UTF-8. An empty string is a
// value of its own, while a number and an absent name both give nullopt.
TEST_F(WindowsRegistry, ReadsStringsAsStored) {
  const std::string steam = "Software\\SkidLauncherTest\\Valve\\Steam";
  struct Case {
    std::string value;
    std::optional<std::string> want;
  };
  for (const auto& c : std::vector<Case>{
           {"SteamPath", "c:/program files (x86)/steam"},
           {"Expandable", "%ProgramFiles%\\Steam"},  // not expanded
           {"Unicode", "C:\\Spiele\\Sk\xc3\xaf" "d \xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0"},
           {"Empty", ""},
           {"Number", std::nullopt},
           {"Missing", std::nullopt},
       }) {
    EXPECT_EQ(registry().readString(RegistryRoot::CurrentUser, steam, c.value), c.want) << c.value;
  }
  // A missing key gives the same answer as a missing value under an existing key.
  EXPECT_EQ(registry().readString(RegistryRoot::CurrentUser, "Software\\SkidLauncherTest\\Nope", "SteamPath"),
            std::nullopt);
}

TEST_F(WindowsRegistry, ListsSubKeys) {
  auto names = registry().subKeys(RegistryRoot::CurrentUser, "Software\\SkidLauncherTest\\Uninstall");
  ASSERT_TRUE(names.has_value());
  // Sorted so that the check doesn't depend on the order of listing. The comparison is by byte,
  // which puts capitals first: "Beta {1}", "Zeta", "alpha".
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"Beta {1}", "Zeta", "alpha"}));
  // A missing key is nullopt, which callers can tell from a key with an empty list.
  EXPECT_EQ(registry().subKeys(RegistryRoot::CurrentUser, "Software\\SkidLauncherTest\\Missing"), std::nullopt);
}

#else

// The Linux stand-in answers Steam's values from Steam's folders under HOME.
TEST(LinuxRegistry, AnswersSteamFoldersThatExist) {
  auto home = tempDir();
  const char* old = std::getenv("HOME");
  // Copied, because the pointer from getenv may no longer be valid once setenv has changed the
  // variable.
  std::string saved = old ? old : "";
  setenv("HOME", home.path().c_str(), 1);
  const auto& r = registry();
  // A lambda, so that the same lookup can be made before and after the folders exist. The answer
  // must follow the disk at each call and not be remembered from the first.
  auto steamPath = [&] { return r.readString(RegistryRoot::CurrentUser, "Software\\Valve\\Steam", "SteamPath"); };
  auto wowPath = [&] {
    return r.readString(RegistryRoot::LocalMachine, "SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath");
  };
  EXPECT_EQ(steamPath(), std::nullopt);
  EXPECT_EQ(wowPath(), std::nullopt);

  std::filesystem::create_directories(home.path() / ".steam/steam");
  std::filesystem::create_directories(home.path() / ".local/share/Steam");
  // Each value has a folder of its own: the user's SteamPath answers with .steam/steam, the
  // machine's InstallPath with .local/share/Steam.
  EXPECT_EQ(steamPath(), (home.path() / ".steam/steam").string());
  EXPECT_EQ(wowPath(), (home.path() / ".local/share/Steam").string());
  // Letter case in key and value names doesn't matter, as in the Windows registry.
  EXPECT_EQ(r.readString(RegistryRoot::CurrentUser, "SOFTWARE\\VALVE\\STEAM", "steampath"), steamPath());
  // The root counts as well: SteamPath is answered under CurrentUser, not under LocalMachine,
  // though the folder exists by now.
  EXPECT_EQ(r.readString(RegistryRoot::LocalMachine, "Software\\Valve\\Steam", "SteamPath"), std::nullopt);
  EXPECT_EQ(r.subKeys(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"),
            std::nullopt);
  setenv("HOME", saved.c_str(), 1);
}

#endif

// ---------------------------------------------------------------------------
// File identity

TEST(FileIdentity, SpellingsOfOneFolderAgree) {
  auto dir = tempDir();
  auto game = dir.path() / "Game Folder";
  std::filesystem::create_directories(game / "sub");
  auto id = fileIdentity(game);
  ASSERT_THAT(id, IsOk());

  // A trailing slash, a "." and a detour through "sub" all lead back to the same folder. "sub" has
  // to exist for the last one to resolve.
  std::vector<std::string> same = {
      game.string() + "/",
      (game / "." ).string(),
      (game / "sub" / "..").string(),
  };
#ifdef _WIN32
  std::string upper = game.string();
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // non-ASCII byte in the path could give.
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  same.push_back(upper);
  std::string slashes = game.string();
  std::replace(slashes.begin(), slashes.end(), '\\', '/');
  same.push_back(slashes + "\\");
#else
  // The identity is that of the link's target, not of the link.
  std::filesystem::create_directory_symlink(game, dir.path() / "link");
  same.push_back((dir.path() / "link").string());
#endif
  for (const auto& p : same) {
    auto other = fileIdentity(p);
    ASSERT_TRUE(other.has_value()) << p;
    EXPECT_EQ(*other, *id) << p;
  }
  EXPECT_NE(*fileIdentity(game / "sub"), *id);

  std::ofstream(game / "Skid.exe") << "x";
  auto file = fileIdentity(game / "Skid.exe");
  ASSERT_TRUE(file.has_value());
  EXPECT_NE(*file, *id);
  EXPECT_FALSE(fileIdentity(game / "missing").has_value());
}

// What the launcher's installer is downloaded into: a new file, or nothing.
// Whatever is already there, a link to another file included, is left as it
// is and not written through.
TEST(CreateNewFile, OnlyWhereNothingIs) {
  auto dir = tempDir();
  const auto victim = dir.path() / "victim.txt";
  std::ofstream(victim) << "keep me";
  // The table holds only paths, so the links can be made after it. made says whether createNewFile
  // should succeed.
  struct Case {
    const char* what;
    std::filesystem::path path;
    bool made;
  } cases[] = {
      {"nothing there", dir.path() / "new.exe", true},
      {"a file", victim, false},
#ifndef _WIN32
      {"a link to a file", dir.path() / "link.exe", false},
      {"a dangling link", dir.path() / "dangling.exe", false},
#endif
  };
#ifndef _WIN32
  std::filesystem::create_symlink(victim, dir.path() / "link.exe");
  // gone.txt is never created by the test, so if it exists at the end, createNewFile followed the
  // link.
  std::filesystem::create_symlink(dir.path() / "gone.txt", dir.path() / "dangling.exe");
#endif
  for (const auto& c : cases) {
    Error err = createNewFile(c.path);
    // An Error converts to true when something failed, so !err means the file was made.
    EXPECT_EQ(!err, c.made) << c.what << ": " << err.text();
  }
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "new.exe"), 0u);
  // Read after all cases, so it covers both the direct attempt on the file and the one through the
  // link.
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone.txt")) << "a link's target isn't created";
}

TEST(UserConfigDir, NamesAnExistingFolder) {
#ifndef _WIN32
  setenv("XDG_CONFIG_HOME", "/tmp", 1);
  EXPECT_EQ(userConfigDir(), "/tmp");
  // Unset again so that the checks below see the folder chosen without the variable.
  unsetenv("XDG_CONFIG_HOME");
#endif
  auto dir = userConfigDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(std::filesystem::path(dir).is_absolute()) << dir;
}

// ---------------------------------------------------------------------------
// Credentials: the real store (the Secret Service keyring under a private
// D-Bus session on Linux, Credential Manager on Windows).

TEST(Credentials, RoundTripReplaceAndDelete) {
#ifndef _WIN32
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
    GTEST_SKIP() << "no D-Bus session, so no Secret Service: run the tests under dbus-run-session "
                    "with gnome-keyring-daemon unlocked";
#endif
  std::random_device rd;
  // This is the user's real store, so a random number keeps the entry apart from those of other
  // runs.
  const std::string target = "net.quillon.SkidLauncher.test/" + std::to_string(rd());
  // Non-ASCII text and bytes that a text-only path would mangle.
  const std::string token = "t\xc3\xb6k\xe2\x82\xac" "n-\xf0\x9f\x9a\x80-\x01\x7f-" + std::string(1500, 'z');

  EXPECT_EQ(readCredential(target), std::nullopt);
  ASSERT_FALSE(writeCredential(target, "launcher-session", "first"));
  // A second write to the same target must replace "first", not fail or add an entry beside it.
  ASSERT_FALSE(writeCredential(target, "launcher-session", token));
  auto got = readCredential(target);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, token);

  deleteCredential(target);
  EXPECT_EQ(readCredential(target), std::nullopt);
  deleteCredential(target);  // again: nothing there, nothing happens
  EXPECT_EQ(readCredential(target), std::nullopt);
}

}  // namespace
}  // namespace skid::platform
