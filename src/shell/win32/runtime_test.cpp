// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/runtime.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "base/files_test_support.h"
#include "base/scoped_env.h"
#include "platform/registry.h"
#include "platform/win32/util.h"
#include "shell/win32/environment.h"

namespace skid::shell::win32 {
namespace {

namespace fs = std::filesystem;
using platform::win::widen;

// Runs findRuntime against real registry keys under HKEY_CURRENT_USER and made-up runtime folders
// below a temporary directory. A test registers a version with writeValue, lays out files with
// makeRuntimeFolder, calls findRuntime and compares the folder, version or error text it gets. The
// registry outlives the process, so the fixture deletes both keys before and after a test.
// Environment variables are set through the fixture too, because they steer the search as much as
// the registry does.
const wchar_t* kUserKey = L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
// Microsoft Edge Beta's registration, a runtime of the preview channels.
const wchar_t* kBetaKey = L"Software\\Microsoft\\EdgeUpdate\\Clients\\{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";

// The ASSERT inside returns from this helper only: a failed key creation marks the test as failed,
// but the calling test runs on.
void writeValue(const wchar_t* name, const std::string& value, const wchar_t* keyPath = kUserKey) {
  HKEY key = nullptr;
  // Opens the key when it already exists, so two calls, such as pv and then location, add up in
  // one registration.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  std::wstring w = widen(value);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                 static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// A runtime's files, as far as finding it needs them.
void makeRuntimeFolder(const fs::path& folder) {
  fs::create_directories(folder / "EBWebView" / "x64");
  // The temporary stream closes at the end of this statement, so the file is on disk before
  // findRuntime looks. Two bytes are enough, as the tests check that the file exists and don't
  // load it.
  std::ofstream(folder / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll") << "MZ";
}

// The runtime registered for this user only, in the Wine prefix's registry,
// with LOCALAPPDATA pointing at a folder of the test's own.
class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An all-users runtime could be found in place of the test's own and spoil the expected
    // results. The skip returns from SetUp at once; gtest then leaves out the test body but still
    // calls TearDown.
    if (platform::registry().readString(platform::RegistryRoot::LocalMachine,
                                        "SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\"
                                        "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}",
                                        "pv"))
      GTEST_SKIP() << "this machine has the runtime installed for all users";
    // Clears what an earlier run that was cut short may have left behind.
    TearDown();
    env_.set("LOCALAPPDATA", dir_.path().string());
    env_.set("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", std::nullopt);
    env_.set("WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", std::nullopt);
  }
  void TearDown() override {
    // A key that isn't there makes this return an error, which is ignored, so the cleanup can run
    // at any time.
    RegDeleteTreeW(HKEY_CURRENT_USER, kUserKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, kBetaKey);
  }

  // An empty version yields the Application folder itself, which the "empty version" case uses.
  fs::path userInstall(const std::string& version) const {
    return dir_.path() / "Microsoft" / "EdgeWebView" / "Application" / version;
  }

  testenv::ScopedEnv env_;
  TempDir dir_ = testfiles::freshTempDir("skid-webview-*");
};

TEST_F(RuntimeTest, NotInstalledSaysWhatToInstall) {
  struct Case {
    const char* name;
    std::optional<std::string> pv;
    bool files;
  } cases[] = {
      {"no registration", std::nullopt, true},
      {"empty version", "", true},
      {"uninstalled", "0.0.0.0", true},
      {"registered, files gone", "124.0.2478.80", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case without a registration. Folders of earlier cases stay, but none is named
    // 124.0.2478.80, so the last case really lacks its files.
    RegDeleteTreeW(HKEY_CURRENT_USER, kUserKey);
    if (c.pv) writeValue(L"pv", *c.pv);
    if (c.files) makeRuntimeFolder(userInstall(c.pv.value_or("0.0.0.0")));
    auto rt = findRuntime();
    ASSERT_FALSE(rt);
    EXPECT_EQ(rt.error().text(),
              "the Microsoft Edge WebView2 Runtime is not installed; install it from "
              "https://go.microsoft.com/fwlink/p/?LinkId=2124703");
  }
}

TEST_F(RuntimeTest, FindsThePerUserInstall) {
  writeValue(L"pv", "124.0.2478.80");
  makeRuntimeFolder(userInstall("124.0.2478.80"));
  auto rt = findRuntime();
  ASSERT_TRUE(rt) << rt.error().text();
  EXPECT_EQ(rt->version, "124.0.2478.80");
  // Compares the folders' identity on disk, so differences in spelling such as slashes or short
  // names don't matter.
  EXPECT_TRUE(fs::equivalent(widen(rt->folder), userInstall("124.0.2478.80")));
  EXPECT_TRUE(fs::is_regular_file(widen(runtimeClient(*rt))));
}

// Both folders hold the same version, so only the path tells which one was chosen. The location
// value ends in a backslash and has a non-ASCII letter, and it names the parent of the version
// folder.
TEST_F(RuntimeTest, TheRegisteredLocationWinsOverTheDefaultFolder) {
  fs::path elsewhere = dir_.path() / "Edge Runtime Ü";
  writeValue(L"pv", "125.0.1.0");
  writeValue(L"location", platform::win::narrow(elsewhere.wstring()) + "\\");
  makeRuntimeFolder(elsewhere / "125.0.1.0");
  makeRuntimeFolder(userInstall("125.0.1.0"));
  auto rt = findRuntime();
  ASSERT_TRUE(rt) << rt.error().text();
  EXPECT_TRUE(fs::equivalent(widen(rt->folder), elsewhere / "125.0.1.0"));
}

TEST_F(RuntimeTest, TheFolderOverrideComesFirst) {
  writeValue(L"pv", "124.0.2478.80");
  makeRuntimeFolder(userInstall("124.0.2478.80"));
  fs::path fixed = dir_.path() / "fixed";
  makeRuntimeFolder(fixed);
  env_.set("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", fixed.string());
  auto rt = findRuntime();
  ASSERT_TRUE(rt) << rt.error().text();
  EXPECT_EQ(rt->version, "");
  EXPECT_TRUE(fs::equivalent(widen(rt->folder), fixed));

  // An override that names no runtime is a mistake to report, not a reason
  // to quietly use another runtime.
  env_.set("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", (dir_.path() / "nothing").string());
  rt = findRuntime();
  ASSERT_FALSE(rt);
  EXPECT_NE(rt.error().text().find("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER names"), std::string::npos)
      << rt.error().text();
  EXPECT_NE(rt.error().text().find("https://go.microsoft.com/fwlink/p/?LinkId=2124703"), std::string::npos);
}

// A relative folder is the program's, not the current folder's (which a
// shortcut or another program chooses).
TEST_F(RuntimeTest, ARelativeFolderIsTheProgramsFolder) {
  // The folder is made beside the program, outside the temporary directory, so the process id
  // keeps test runs going on at the same time apart.
  const std::string name = "skid-relative-runtime-" + std::to_string(GetCurrentProcessId());
  const fs::path beside = fs::path(widen(launcherFolder())) / widen(name);
  makeRuntimeFolder(beside);
  env_.set("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", name);
  std::error_code ec;
  const fs::path before = fs::current_path();
  // Moves to a folder without such a subfolder: a lookup relative to the current directory would
  // now fail.
  fs::current_path(dir_.path());
  auto rt = findRuntime();
  // Both are undone before the assertions, since a failing ASSERT leaves the test at once.
  fs::current_path(before);
  fs::remove_all(beside, ec);
  ASSERT_TRUE(rt) << rt.error().text();
  // The folder is gone by now, so the paths are compared as text; fs::equivalent needs files that
  // exist.
  EXPECT_EQ(fs::path(widen(rt->folder)), beside.lexically_normal());
}

// The WebView2 Runtime comes before Edge's preview channels, unless the
// preference turns the order round.
TEST_F(RuntimeTest, TheChannelPreferenceOrdersTheChannels) {
  writeValue(L"pv", "124.0.2478.80");
  makeRuntimeFolder(userInstall("124.0.2478.80"));
  // Beta gets the higher version, so the unset and "0" cases also show that channel order decides,
  // not the newest version.
  writeValue(L"pv", "126.0.1.0", kBetaKey);
  makeRuntimeFolder(dir_.path() / "Microsoft" / "Edge Beta" / "Application" / "126.0.1.0");
  struct Case {
    std::optional<std::string> preference;
    const char* version;
  } cases[] = {{std::nullopt, "124.0.2478.80"}, {"0", "124.0.2478.80"}, {"1", "126.0.1.0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preference.value_or("unset"));
    env_.set("WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", c.preference);
    auto rt = findRuntime();
    ASSERT_TRUE(rt) << rt.error().text();
    EXPECT_EQ(rt->version, c.version);
    EXPECT_TRUE(fs::is_regular_file(widen(runtimeClient(*rt))));
  }
}

}  // namespace
}  // namespace skid::shell::win32
