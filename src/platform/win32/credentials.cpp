// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Credential Manager through advapi32.dll, loaded from the system folder on
// first use and its functions taken by name.
#include <mutex>

#include "platform/credentials.h"
#include "platform/win32/util.h"

namespace skid::platform {
namespace {

// Windows identifies a credential by target name and type together, so writing, reading and
// deleting must all pass this same type.
constexpr DWORD kCredTypeGeneric = 1;
constexpr DWORD kCredPersistLocalMachine = 2;

// CREDENTIALW, field for field as Windows defines it (the type keeps its
// given name, lower-case as it is).
struct credential {
  // The order and types of the fields fix their offsets, which advapi32.dll relies on; a field
  // that is unused here still has to stay.
  DWORD Flags;
  DWORD Type;
  wchar_t* TargetName;
  wchar_t* Comment;
  FILETIME LastWritten;
  // Counted in bytes; the blob has no terminator, so this is the only record of its length.
  DWORD CredentialBlobSize;
  BYTE* CredentialBlob;
  DWORD Persist;
  DWORD AttributeCount;
  void* Attributes;
  wchar_t* TargetAlias;
  wchar_t* UserName;
};

using CredWriteFn = BOOL(WINAPI*)(credential*, DWORD);
using CredReadFn = BOOL(WINAPI*)(const wchar_t*, DWORD, DWORD, credential**);
using CredDeleteFn = BOOL(WINAPI*)(const wchar_t*, DWORD, DWORD);
using CredFreeFn = void(WINAPI*)(void*);

// The four pointers may be called only while err is empty; the functions below test it first.
struct Advapi {
  CredWriteFn write = nullptr;
  CredReadFn read = nullptr;
  CredDeleteFn remove = nullptr;
  CredFreeFn free = nullptr;
  Error err;
};

// The static is filled once, even when several threads call at the same time, and a failure is
// kept as well: later calls get the same error without another try. The library is never freed,
// because the pointers lead into it.
const Advapi& advapi() {
  static const Advapi api = [] {
    Advapi a;
    HMODULE dll = LoadLibraryExW(L"advapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!dll) {
      a.err = win::lastError("LoadLibrary", "advapi32.dll");
      return a;
    }
    a.write = reinterpret_cast<CredWriteFn>(reinterpret_cast<void*>(GetProcAddress(dll, "CredWriteW")));
    a.read = reinterpret_cast<CredReadFn>(reinterpret_cast<void*>(GetProcAddress(dll, "CredReadW")));
    a.remove = reinterpret_cast<CredDeleteFn>(reinterpret_cast<void*>(GetProcAddress(dll, "CredDeleteW")));
    a.free = reinterpret_cast<CredFreeFn>(reinterpret_cast<void*>(GetProcAddress(dll, "CredFree")));
    // One missing function makes the whole table unusable.
    if (!a.write || !a.read || !a.remove || !a.free) a.err = win::lastError("GetProcAddress", "advapi32.dll");
    return a;
  }();
  return api;
}

}  // namespace

Error writeCredential(const std::string& target, const std::string& userName, const std::string& secret) {
  const auto& api = advapi();
  if (api.err) return api.err;
  // The structure takes pointers to writable text, so local copies are made, which live until the
  // write has returned.
  std::wstring wtarget = win::widen(target), wuser = win::widen(userName);
  std::string blob = secret;  // the bytes as given: no terminator, no re-encoding
  credential c{};
  c.Flags = 0;
  c.Type = kCredTypeGeneric;
  c.TargetName = wtarget.data();
  c.Comment = nullptr;
  c.CredentialBlobSize = static_cast<DWORD>(blob.size());
  c.CredentialBlob = reinterpret_cast<BYTE*>(blob.data());
  c.Persist = kCredPersistLocalMachine;
  c.AttributeCount = 0;
  c.Attributes = nullptr;
  c.TargetAlias = nullptr;
  c.UserName = wuser.data();
  // With flags of 0, a credential already stored under this target and type is replaced.
  if (!api.write(&c, 0)) return win::windowsMessage(GetLastError());
  return {};
}

// A missing credential and an unavailable library both come back as nullopt, whereas a stored
// secret of zero length is an empty string.
std::optional<std::string> readCredential(const std::string& target) {
  const auto& api = advapi();
  if (api.err) return std::nullopt;
  credential* c = nullptr;
  if (!api.read(win::widen(target).c_str(), kCredTypeGeneric, 0, &c) || !c) return std::nullopt;
  // Copied by size, so NUL bytes inside the secret survive, and before the free, since the blob
  // lies in the memory that CredFree releases.
  std::string secret(reinterpret_cast<const char*>(c->CredentialBlob), c->CredentialBlobSize);
  api.free(c);
  return secret;
}

// Callers learn nothing of the outcome: a target that isn't stored, or a library that didn't load,
// passes silently.
void deleteCredential(const std::string& target) {
  const auto& api = advapi();
  if (!api.err) api.remove(win::widen(target).c_str(), kCredTypeGeneric, 0);
}

}  // namespace skid::platform
