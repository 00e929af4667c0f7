// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/os/os.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace skid::os {

namespace {

// The system's error in the portable terms the callers test (isNotExist, a
// permission refused, a full disk) and word as elsewhere; others as they are.
std::error_code lastError() {
  const DWORD e = GetLastError();
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    default:
      return std::error_code(static_cast<int>(e), std::system_category());
  }
}

using Work = std::function<void()>;

DWORD WINAPI runWork(void* p) {
  std::unique_ptr<Work> work(static_cast<Work*>(p));
  (*work)();
  return 0;
}

HANDLE handleOf(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

// A thread of the system's own: the MinGW runtime's detached threads can be
// lost, or run with their state already freed, when detach meets the
// thread's end.
void runDetached(std::function<void()> fn) {
  auto work = std::make_unique<Work>(std::move(fn));
  HANDLE thread = CreateThread(nullptr, 0, runWork, work.get(), 0, nullptr);
  if (!thread) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateThread");
  work.release();  // the thread owns it now
  CloseHandle(thread);
}

// A protected DACL (nothing inherited from %TEMP%, whose own may let other
// users in) with one entry, full control for the user, inherited by
// everything created inside.
bool makePrivateDir(const std::filesystem::path& p, std::error_code& ec) {
  auto fail = [&ec] {
    ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    return false;
  };
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return fail();
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size ? size : 1);
  const bool gotUser = GetTokenInformation(token, TokenUser, user.data(), size, &size);
  CloseHandle(token);
  if (!gotUser) return fail();
  PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;

  const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
  std::vector<unsigned char> aclBytes(aclSize);
  ACL* acl = reinterpret_cast<ACL*>(aclBytes.data());
  SECURITY_DESCRIPTOR sd;
  if (!InitializeAcl(acl, aclSize, ACL_REVISION) ||
      !AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS, sid) ||
      !InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) || !SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&sd, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return fail();
  SECURITY_ATTRIBUTES attrs{sizeof attrs, &sd, FALSE};
  if (CreateDirectoryW(p.c_str(), &attrs)) return true;
  if (GetLastError() == ERROR_ALREADY_EXISTS) return false;
  return fail();
}

// From Windows itself, in UTF-16 (TMP, TEMP, the profile's folder, as
// Windows picks it): the C runtime's _wgetenv would turn letters outside the
// ANSI code page into "?" under the narrow main.
std::filesystem::path tempDirNamed() {
  wchar_t buf[MAX_PATH + 2];
  DWORD n = GetTempPathW(static_cast<DWORD>(std::size(buf)), buf);
  if (n == 0 || n >= std::size(buf)) return "temporary folder";
  std::wstring dir(buf, n);
  while (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
  return dir;
}

void setEnv(const std::string& name, const std::optional<std::string>& value) {
  _putenv_s(name.c_str(), value ? value->c_str() : "");  // "" removes it
}

bool dropsTrailingDotOrSpace() { return true; }

NewFile::~NewFile() {
  if (handleOf(handle_) != INVALID_HANDLE_VALUE) CloseHandle(handleOf(handle_));
}

std::error_code NewFile::create(const std::filesystem::path& path, std::filesystem::perms mode) {
  // CREATE_NEW fails on anything already there; a reparse point is opened
  // as itself, never followed. Modes mean only the read-only flag here.
  const DWORD attrs = (mode & std::filesystem::perms::owner_write) == std::filesystem::perms::none
                          ? FILE_ATTRIBUTE_READONLY
                          : FILE_ATTRIBUTE_NORMAL;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attrs | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return lastError();
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return {};
}

std::error_code NewFile::write(std::string_view data) {
  while (!data.empty()) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 30));
    if (!WriteFile(handleOf(handle_), data.data(), want, &n, nullptr)) return lastError();
    data.remove_prefix(n);
  }
  return {};
}

std::error_code NewFile::flush() { return FlushFileBuffers(handleOf(handle_)) ? std::error_code() : lastError(); }

std::error_code NewFile::close() {
  const bool ok = CloseHandle(handleOf(std::exchange(handle_, -1)));
  return ok ? std::error_code() : lastError();
}

std::error_code renameDurably(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return lastError();
  return {};
}

// Hand-written: MinGW's std::filesystem takes a junction for the folder it
// points at and would empty that folder. Attributes come from the entry
// itself (FindFirstFileW and GetFileAttributesW don't follow reparse
// points), and a reparse point is deleted as a link: RemoveDirectoryW on a
// junction or folder link removes the link, DeleteFileW on a file link the
// link.
std::error_code removeTree(const std::filesystem::path& p) {
  const DWORD attrs = GetFileAttributesW(p.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    std::error_code ec = lastError();
    return ec == std::errc::no_such_file_or_directory ? std::error_code() : ec;
  }
  // A read-only file or folder can't be deleted until it is writable.
  if (attrs & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(p.c_str(), attrs & ~FILE_ATTRIBUTE_READONLY);
  if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileW(p.c_str()) ? std::error_code() : lastError();
  std::error_code first;
  if (!(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((p / L"*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        if (std::error_code ec = removeTree(p / name); ec && !first) first = ec;
      } while (FindNextFileW(find, &entry));
      FindClose(find);
    }
  }
  if (!RemoveDirectoryW(p.c_str()) && !first) first = lastError();
  return first;
}

}  // namespace skid::os
