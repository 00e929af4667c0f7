// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The operating-system calls of the base layer. The rest of src/base holds
// no OS code: what it needs of the system (a thread nobody joins, a
// private folder, a file written durably, an environment variable) is
// here, one implementation per system (linux/, win32/). This folder is a
// library of its own (skid_os) beneath the rest of base: it includes
// nothing else of the tree and speaks only the standard library's terms.
// src/platform, the OS layer above base, stands on both.
//
//   runDetached(fn)            fn on a thread of its own, never joined
//   makePrivateDir(p, ec)      a new folder only this user may open
//   tempDirNamed()             the temporary folder as its variable names it
//   setEnv(name, value)        set or remove an environment variable
//   dropsTrailingDotOrSpace()  whether "a.txt." opens "a.txt"
//   NewFile                    a file that must not exist yet, written and
//                              flushed to the disk
//   renameDurably(from, to)    a rename that is on the disk when it returns
//   removeTree(p)              a folder and all in it, links and junctions
//                              removed as themselves, never followed
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace skid::os {

// Runs fn on a thread of its own that nobody joins. Throws std::system_error
// when no thread can be made.
void runDetached(std::function<void()> fn);

// Creates the folder p so that only the user running the launcher may open
// it, from the moment it exists (0700; on Windows a protected DACL with one
// entry for the user, inherited by everything inside). True when made;
// false with ec set when it can't be made; false alone when something of
// that name exists already.
bool makePrivateDir(const std::filesystem::path& p, std::error_code& ec);

// The system's temporary folder as its environment variable names it, for
// a message when that folder can't be used; "temporary folder" when no
// variable names one.
std::filesystem::path tempDirNamed();

// Sets an environment variable of this process, or removes it (nullopt).
void setEnv(const std::string& name, const std::optional<std::string>& value);

// Whether the system drops a trailing dot or space from a path element, so
// that "a.txt." opens "a.txt" (Windows).
bool dropsTrailingDotOrSpace();

// A new file at a path that nothing may be in the place of: a file or a link
// planted there makes create() fail (file_exists) instead of being followed.
// Errors are in portable terms where callers test them (not found, a
// permission refused, exists, a full disk). Closed, if still open, when it
// goes.
class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  // Creates the file with `mode` exactly (where files carry modes; on
  // Windows a mode without owner_write makes it read-only).
  std::error_code create(const std::filesystem::path& path, std::filesystem::perms mode);
  std::error_code write(std::string_view data);
  // Flushes what was written to the disk.
  std::error_code flush();
  std::error_code close();

 private:
  std::intptr_t handle_ = -1;  // a descriptor, or a HANDLE
};

// Renames `from` over `to` so that the new name is on the disk when it
// returns: with write-through on Windows, by flushing the folder elsewhere
// (best effort: some file systems can't flush a folder, and the rename has
// happened either way).
std::error_code renameDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes p and everything under it. A symbolic link or (on Windows) a
// junction or other reparse point, at p or anywhere below it, is removed as
// itself: what it points at is never entered. A p that isn't there is no
// error; otherwise the first failure, with the rest still tried.
std::error_code removeTree(const std::filesystem::path& p);

}  // namespace skid::os
