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

// The rename step of replaceFile: std::filesystem::rename's outcome.
using RenameFn = std::function<std::error_code(const std::filesystem::path& from,
                                               const std::filesystem::path& to)>;

// Rewrites a whole file so that a stop half-way (a full disk, the process
// killed) leaves the old file, never a part of the new one: data goes to
// path + ".tmp" through writeFile (mode as there), which is then renamed over
// path. On failure the ".tmp" is removed and the error is writeFile's or
// "rename <path>.tmp <path>: ...". The folder must exist already. rename,
// when set, stands in for std::filesystem::rename (tests show a failing one).
Error replaceFile(const std::string& path, std::string_view data, std::filesystem::perms mode,
                  const RenameFn& rename = {});

}  // namespace skid::fsio
