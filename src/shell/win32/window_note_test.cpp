// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/window_note.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/tempdir.h"

namespace skid::shell::win32 {
namespace {

// A start writes the note; a later start that finds it knows the earlier
// one died before the page; clearing it (the page's first call) lets the
// next start try the window again.
TEST(WindowNote, LifeOfANote) {
  auto dir = TempDir::make("", "skid-note-*");
  ASSERT_TRUE(dir);
  WindowNote note((dir->path() / "not yet made").string());
  EXPECT_FALSE(note.stale());
  ASSERT_TRUE(note.write()) << "the data folder is made when missing";
  EXPECT_TRUE(WindowNote((dir->path() / "not yet made").string()).stale());
  note.clear();
  EXPECT_FALSE(note.stale());
  note.clear();  // twice is harmless
}

}  // namespace
}  // namespace skid::shell::win32
