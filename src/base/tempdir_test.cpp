// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>

#include <vector>
#else
#include <sys/stat.h>
#endif

#include "base/error_test_support.h"
#include "base/scoped_env.h"

namespace skid {
namespace {

namespace fs = std::filesystem;

TEST(TempDir, RemovedWithContentOnEveryWayOut) {
  fs::path kept;
  {
    auto dir = TempDir::make("", "skid-test-*");
    ASSERT_THAT(dir, IsOk());
    kept = dir->path();
    EXPECT_EQ(kept.filename().string().rfind("skid-test-", 0), 0u);
    fs::create_directories(kept / "a" / "b");
    std::ofstream(kept / "a" / "b" / "f.txt") << "x";
    TempDir moved = std::move(*dir);  // ownership moves; only the last owner removes
    EXPECT_TRUE(fs::exists(kept / "a" / "b" / "f.txt"));
  }
  EXPECT_FALSE(fs::exists(kept));
}

TEST(TempDir, MissingParentIsAnError) {
  auto dir = TempDir::make("/nonexistent-parent-for-test", "x-*");
  ASSERT_FALSE(dir);
  EXPECT_TRUE(isNotExist(dir.error()));
}

// A system temporary folder that isn't there is the file system's error,
// not an exception from inside the helper.
TEST(TempDir, MissingSystemTemporaryFolderIsAnError) {
  const std::string missing = (fs::current_path() / "no-such-temporary-folder").string();
  Result<TempDir> dir = failure(newError("not made yet"));
  {
    testenv::ScopedEnv env;
    for (const char* name : {"TMPDIR", "TMP", "TEMP"}) env.set(name, missing);
    EXPECT_NO_THROW(dir = TempDir::make("", "x-*"));
  }
  ASSERT_FALSE(dir);
  EXPECT_TRUE(dir.error()) << "a null error";
  EXPECT_THAT(dir, ErrorIs(::testing::HasSubstr("no-such-temporary-folder")));
}

#ifndef _WIN32
// Owner-only from the moment it exists, whatever the umask lets through.
TEST(TempDir, CreatedOwnerOnly) {
  const mode_t old = ::umask(0);
  auto dir = TempDir::make("", "skid-test-*");
  ::umask(old);
  ASSERT_THAT(dir, IsOk());
  struct stat st {};
  ASSERT_EQ(::stat(dir->path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}
#endif

TEST(TempDir, KeptFolderStays) {
  fs::path kept;
  {
    auto dir = TempDir::make("", "skid-test-*");
    ASSERT_THAT(dir, IsOk());
    kept = dir->keep();
    EXPECT_TRUE(dir->path().empty());
  }
  EXPECT_TRUE(fs::is_directory(kept));
  fs::remove_all(kept);
}

#ifdef _WIN32
// The owner's SID and the DACL of a file or folder; the DACL's entries as
// (SID, access mask) pairs.
struct Access {
  bool isProtected = false;
  std::vector<std::pair<std::vector<unsigned char>, ACCESS_MASK>> entries;
};

std::vector<unsigned char> sidBytes(PSID sid) {
  auto* p = static_cast<unsigned char*>(sid);
  return std::vector<unsigned char>(p, p + GetLengthSid(sid));
}

Access accessOf(const fs::path& p) {
  Access out;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(p.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd) !=
      ERROR_SUCCESS)
    return out;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(sd, &control, &revision);
  out.isProtected = control & SE_DACL_PROTECTED;
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    auto* header = static_cast<ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
      out.entries.push_back({{}, 0});  // anything else counts as a stranger
      continue;
    }
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    out.entries.push_back({sidBytes(&allowed->SidStart), allowed->Mask});
  }
  LocalFree(sd);
  return out;
}

std::vector<unsigned char> currentUser() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  GetTokenInformation(token, TokenUser, user.data(), size, &size);
  CloseHandle(token);
  return sidBytes(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
}

// %TEMP% may let other users in (a machine's shared temporary folder): the
// self-update's and the installs' folders open for the user alone, and so
// does what is created inside them.
TEST(TempDir, OnlyTheUserMayOpenIt) {
  // Wine takes a folder's DACL only as Unix mode bits and gives back one of
  // its own making, so only Windows shows what the folder carries.
  if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll"); ntdll && GetProcAddress(ntdll, "wine_get_version"))
    GTEST_SKIP() << "Wine keeps no DACL of a folder";
  auto dir = TempDir::make("", "skid-test-*");
  ASSERT_THAT(dir, IsOk());
  std::ofstream(dir->path() / "inside.txt") << "x";
  const auto me = currentUser();
  for (const fs::path& p : {dir->path(), dir->path() / "inside.txt"}) {
    SCOPED_TRACE(p.string());
    Access a = accessOf(p);
    if (p == dir->path()) EXPECT_TRUE(a.isProtected) << "nothing inherited from the temporary folder";
    ASSERT_EQ(a.entries.size(), 1u);
    EXPECT_EQ(a.entries[0].first, me);
    EXPECT_EQ(a.entries[0].second & FILE_ALL_ACCESS, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS));
  }
}
#endif

}  // namespace
}  // namespace skid
