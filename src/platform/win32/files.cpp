// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <windows.h>
#include <shlobj.h>
#include <knownfolders.h>

#include "platform/files.h"
#include "platform/win32/util.h"

namespace skid::platform {

Result<FileID> fileIdentity(const std::filesystem::path& path) {
  // Backup semantics let the handle name a folder; no access rights are
  // needed to read the identity.
  win::Handle h(CreateFileW(path.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h) return failure(win::lastError("CreateFile", path.string()));
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h.get(), &info)) return failure(win::lastError("GetFileInformationByHandle", path.string()));
  return FileID{info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

Error createNewFile(const std::filesystem::path& path) {
  // CREATE_NEW fails on anything already there; a reparse point (a link) is
  // opened as itself, never followed.
  win::Handle h(CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h) return win::lastError("CreateFile", path.string());
  return {};
}

std::string userConfigDir() {
  wchar_t* dir = nullptr;
  std::string out;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &dir) == S_OK && dir) out = win::narrow(dir);
  CoTaskMemFree(dir);
  return out;
}

}  // namespace skid::platform
