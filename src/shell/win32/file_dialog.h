// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The system's folder and file-open dialogs (IFileOpenDialog).
#include <windows.h>

#include <string>

#include "base/error.h"

namespace skid::shell::win32 {

// One entry of the dialog's type list.
struct FileFilter {
  std::wstring name;  // "Disc images (*.iso;*.cue)"
  std::wstring spec;  // "*.iso;*.cue"
};

// The filter for a display name and a pattern of one or more globs joined
// by ";" ("*.iso; *.cue"): blanks dropped, empty parts left out, "*.*" when
// nothing is left; the globs are shown after the name, as Windows does.
FileFilter fileFilter(const std::string& filterName, const std::string& pattern);

struct DialogRequest {
  std::string title;
  bool folder = false;  // pick a folder (new ones may be made in it)
  FileFilter filter;    // files only
};

// Shows the dialog, owned by `owner`, and waits for the player: the chosen
// path, or empty text when the dialog is cancelled. Runs on the caller's
// thread, which must be in a single-threaded COM apartment (the UI thread).
Result<std::string> showFileDialog(HWND owner, const DialogRequest& request);

// The same dialog with no window of the launcher's to own it (the browser
// shell's; front_owner.h keeps it in front), from any thread: it runs on a thread of its own in a single-threaded apartment,
// whatever apartment the caller is in, and this waits for it.
Result<std::string> showFileDialogAlone(const DialogRequest& request);

}  // namespace skid::shell::win32
