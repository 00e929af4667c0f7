// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The launcher executable as Windows sees it before running it: the
// application manifest, the version information and the icon built into
// skid-launcher.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "build_constants.h"
#include "platform/win32/util.h"

namespace skid::shell::win32 {
namespace {

using platform::win::narrow;
using platform::win::widen;

// The executable's resources, loaded as data (nothing of it runs).
class Executable : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(widen(SKID_LAUNCHER_EXE).c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << SKID_LAUNCHER_EXE;
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }

  std::string resource(LPCWSTR type, LPCWSTR name) {
    HRSRC found = FindResourceW(module_, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return data ? std::string(data, SizeofResource(module_, found)) : std::string();
  }

  HMODULE module_ = nullptr;
};

// The text of the manifest's element `name` (any namespace prefix), or "".
std::string element(const std::string& xml, const std::string& name) {
  std::smatch m;
  std::regex re("<(?:\\w+:)?" + name + "(?:\\s[^>]*)?>([^<]*)</");
  return std::regex_search(xml, m, re) ? m[1].str() : std::string();
}

TEST_F(Executable, ManifestMakesItDpiAwareUtf8AndLongPathAware) {
  std::string manifest = resource(MAKEINTRESOURCEW(24) /* RT_MANIFEST */, MAKEINTRESOURCEW(1));
  ASSERT_FALSE(manifest.empty()) << "no application manifest";
  struct Case {
    const char* element;
    const char* want;
  } cases[] = {
      {"dpiAwareness", "PerMonitorV2, PerMonitor"},
      {"dpiAware", "true/pm"},
      {"activeCodePage", "UTF-8"},
      {"longPathAware", "true"},
  };
  for (const auto& c : cases) EXPECT_EQ(element(manifest, c.element), c.want) << c.element;
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  // Windows 10 and 11.
  EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
}

TEST_F(Executable, VersionInformationNamesTheLauncherAndItsVersion) {
  std::wstring path = widen(SKID_LAUNCHER_EXE);
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  ASSERT_GT(size, 0u) << "no version information";
  std::string info(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

  auto text = [&](const wchar_t* key) {
    wchar_t* value = nullptr;
    UINT length = 0;
    std::wstring at = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValueW(info.data(), at.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return std::string();
    return narrow(value);
  };
  std::string version = *build::version ? build::version : "0.0.0-dev";
  EXPECT_EQ(text(L"ProductName"), "Skid LAN CE Launcher");
  EXPECT_EQ(text(L"FileDescription"), "Skid LAN CE Launcher");
  EXPECT_EQ(text(L"CompanyName"), "Skid LAN CE");
  EXPECT_EQ(text(L"ProductVersion"), version);
  EXPECT_EQ(text(L"FileVersion"), version);
  EXPECT_EQ(text(L"OriginalFilename"), "skid-launcher.exe");
  EXPECT_NE(text(L"LegalCopyright"), "");

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  unsigned major = 0, minor = 0, patch = 0;
  std::sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &patch);
  EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
  EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
  EXPECT_EQ((fixed->dwFileFlags & VS_FF_PRERELEASE) != 0, !*build::version) << "a development build is a pre-release";
}

TEST_F(Executable, IconHasTheSizesWindowsShows) {
  // The first icon group is the program's icon ("skid-launcher.exe,0").
  std::string group = resource(MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, MAKEINTRESOURCEW(1));
  ASSERT_GE(group.size(), 6u) << "no icon";
  auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(group[at]) |
                                                           static_cast<unsigned char>(group[at + 1]) << 8); };
  unsigned count = u16(4);
  ASSERT_EQ(group.size(), 6 + 14 * count);
  std::set<unsigned> sizes;
  for (unsigned i = 0; i < count; ++i) {
    unsigned width = static_cast<unsigned char>(group[6 + 14 * i]);
    sizes.insert(width ? width : 256);  // 0 stands for 256
  }
  for (unsigned want : {16u, 24u, 32u, 48u, 256u}) EXPECT_TRUE(sizes.count(want)) << want << " px";
  // The window's class takes it by the same number.
  HICON icon = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
  EXPECT_NE(icon, nullptr);
  if (icon) DestroyIcon(icon);
}

}  // namespace
}  // namespace skid::shell::win32
