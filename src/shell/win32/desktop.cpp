// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/desktop.h"

#include <shellapi.h>

#include <cstring>

#include "platform/win32/util.h"

namespace skid::shell::win32 {
namespace {

// Passes addresses and text on to Windows. An address has to satisfy one of two strict checks
// before it reaches ShellExecuteW; clipboard text travels in a global memory block that changes
// owner on success. Both calls widen their input first and report failure as an Error, where an
// empty one means success.
bool startsWithFold(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  // Setting bit 0x20 turns 'H' (0x48) into 'h' (0x68) and leaves ':' and '/' unchanged, so prefix
  // must be given in lower case.
  for (size_t i = 0; i < prefix.size(); ++i)
    if ((s[i] | 0x20) != prefix[i]) return false;
  return true;
}

}  // namespace

bool isWebAddress(std::string_view url) {
  std::string_view rest;
  if (startsWithFold(url, "https://")) rest = url.substr(8);
  else if (startsWithFold(url, "http://")) rest = url.substr(7);
  else return false;
  if (rest.empty() || rest.front() == '/') return false;  // no host
  // Blanks, quotes and control characters have no place in an address and
  // could end it early in a command line.
  for (unsigned char c : url)
    if (c <= ' ' || c == '"' || c == 0x7f) return false;
  return true;
}

bool isSteamValidateAddress(std::string_view url) {
  constexpr std::string_view prefix = "steam://validate/";
  if (!url.starts_with(prefix)) return false;
  std::string_view id = url.substr(prefix.size());
  if (id.empty() || id.size() > 10) return false;
  for (char c : id)
    if (c < '0' || c > '9') return false;
  return true;
}

Error openWebAddress(const std::string& url) {
  if (!isWebAddress(url) && !isSteamValidateAddress(url)) return errorf("won't open %q: only web addresses open in the browser", url);
  std::wstring w = platform::win::widen(url);
  auto rc = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success as a value above 32, not as a real handle.
  if (rc <= 32) return errorf("couldn't open %q in the browser: %w", url, platform::win::windowsMessage(GetLastError()));
  return {};
}

Error setClipboardText(HWND owner, const std::string& text) {
  std::wstring w = platform::win::widen(text);
  // The clipboard needs movable memory. The extra wchar_t is the terminator, so empty text still
  // takes 2 bytes.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
  if (!mem) return platform::win::lastError("GlobalAlloc");
  std::memcpy(GlobalLock(mem), w.c_str(), (w.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(mem);
  // Another program may hold the clipboard for a moment.
  bool opened = false;
  // Ten tries with 20 ms after each failure, so the calling thread may block for about 200 ms.
  for (int attempt = 0; attempt < 10 && !(opened = OpenClipboard(owner)); ++attempt) Sleep(20);
  if (!opened) {
    Error err = platform::win::lastError("OpenClipboard");
    GlobalFree(mem);
    return err;
  }
  EmptyClipboard();
  Error err;
  // Once this succeeds the system owns mem, and it must not be freed here.
  if (!SetClipboardData(CF_UNICODETEXT, mem)) {
    err = platform::win::lastError("SetClipboardData");
    GlobalFree(mem);  // still ours when the clipboard didn't take it
  }
  CloseClipboard();
  return err;
}

// A program gets its environment when it is created, so this has to run before the programs it
// should reach are started.
void markProgramsStartedFromHere() {
  SetEnvironmentVariableW(platform::win::widen(kStartedByLauncherVariable).c_str(), L"1");
}

}  // namespace skid::shell::win32
