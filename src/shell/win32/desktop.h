// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The system's browser and clipboard, as the window shell uses them, and
// the mark the launcher leaves for the programs it starts.
#include <windows.h>

#include <string>
#include <string_view>

#include "base/error.h"

namespace skid::shell::win32 {

// True for an http or https address: the only ones handed to the system,
// which would otherwise start whatever program a scheme or a path names.
bool isWebAddress(std::string_view url);

// True for exactly "steam://validate/" and an app id (digits only): Steam's
// own file check of one game, the one other address handed to the system.
bool isSteamValidateAddress(std::string_view url);

// Opens the address in the default browser (ShellExecuteW) without waiting;
// a Steam file check goes to Steam the same way.
Error openWebAddress(const std::string& url);

// Puts UTF-8 text on the clipboard as CF_UNICODETEXT. The clipboard belongs
// to `owner` afterwards (may be null).
Error setClipboardText(HWND owner, const std::string& text);

// The variable every program this launcher starts inherits: its update's
// installer reads it and starts the launcher again once it is done.
inline constexpr const char* kStartedByLauncherVariable = "SKID_STARTED_BY_LAUNCHER";

// Sets kStartedByLauncherVariable to "1" in this process's environment.
void markProgramsStartedFromHere();

}  // namespace skid::shell::win32
