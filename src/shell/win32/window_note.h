// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The note a start leaves in the data folder while the window's browser
// engine comes up: written before the engine starts and removed once the
// page makes its first call or the window returns. A note found at the
// next start means that start died on the way (a crash inside the
// engine), so this one doesn't try the window blindly again.
#include <string>

namespace skid::shell::win32 {

inline constexpr const char* kWindowNoteName = "window-starting";

class WindowNote {
 public:
  explicit WindowNote(std::string dataDir);

  // True when an earlier start left its note behind.
  bool stale() const;
  // Writes the note (with the time, for whoever reads the folder); false
  // when it can't be written, which only loses the protection.
  bool write() const;
  // Removes the note; nothing when there is none.
  void clear() const;

 private:
  std::string path_;
};

}  // namespace skid::shell::win32
