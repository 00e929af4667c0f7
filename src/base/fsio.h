// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Small file helpers shared by every module that reads or writes the
// player's files. Paths cross the module boundary as UTF-8 text; these turn them into
// std::filesystem paths (wide on Windows) and report failures in the shared
// wording of base/error.h ("open <path>: permission denied").
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace skid::fsio {

// UTF-8 text → path (std::filesystem::u8path without the deprecation).
std::filesystem::path toPath(const std::string& utf8);
// path → UTF-8 text.
std::string fromPath(const std::filesystem::path& path);

// Go's filepath.Join of two parts: an empty dir gives name alone; otherwise
// the joined path, cleaned lexically ("." and ".." resolved, separators
// made native).
std::string join(const std::string& dir, const std::string& name);

// The whole file. A missing file is an error for which isNotExist is true;
// a folder is the error "read <path>: is a directory".
Result<std::string> readFile(const std::string& path);

// Go's os.MkdirAll: creates dir and its missing parents, giving each folder
// it creates the mode `mode`. An existing folder is no error; an existing
// file in the way is "mkdir <path>: not a directory".
Error mkdirAll(const std::filesystem::path& dir, std::filesystem::perms mode);

// Go's os.WriteFile: creates the file with the mode `mode` (before anything
// is written into it) or truncates an existing one, keeping its mode, and
// writes data.
Error writeFile(const std::string& path, std::string_view data, std::filesystem::perms mode);

// The rename step of replaceFile and its outcome.
using RenameFn = std::function<std::error_code(const std::filesystem::path& from,
                                               const std::filesystem::path& to)>;

// Rewrites a whole file so that a stop at any point (a full disk, the
// process killed, a power cut) leaves the old file or the new one, never a
// part or an empty file: data goes to a new file beside it, path + "." +
// 16 random hex digits + ".tmp", created exclusively with the mode `mode`
// (a file or link already of that name is never followed or reused), is
// flushed to the disk and renamed over path, and the rename is made durable
// (the folder flushed; write-through on Windows). Temporaries that earlier
// saves of path left behind are removed first. On failure the temporary is
// removed and the error is "open|write|close <tmp>: ..." or
// "rename <tmp> <path>: ...". The folder must exist already. rename, when
// set, stands in for the rename step (tests show a failing one).
Error replaceFile(const std::string& path, std::string_view data, std::filesystem::perms mode,
                  const RenameFn& rename = {});

// Removes the temporaries replaceFile of path may have left (a save that was
// stopped half-way); links among them are removed, not followed.
void removeTemporaries(const std::string& path);

}  // namespace skid::fsio
