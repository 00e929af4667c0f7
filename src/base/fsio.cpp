// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/fsio.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "base/step_hook_internal.h"
#include "base/os/os.h"

namespace skid::fsio {

namespace fs = std::filesystem;

namespace {

// errno as the stream library left it, or `fallback` when it left nothing.
int errnoOr(int fallback) {
  int e = errno;
  return e != 0 ? e : fallback;
}

}  // namespace

fs::path toPath(const std::string& utf8) {
  try {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
  } catch (...) {
    // Not UTF-8 (only possible where paths are wide): the bytes as the
    // system's narrow encoding.
    try {
      return fs::path(utf8);
    } catch (...) {
      return {};
    }
  }
}

std::string fromPath(const fs::path& path) {
  try {
    std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
  } catch (...) {
    return {};
  }
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return fromPath((toPath(dir) / toPath(name)).lexically_normal());
}

Result<std::string> readFile(const std::string& path) {
  fs::path p = toPath(path);
  std::error_code ec;
  fs::file_status st = fs::status(p, ec);
  if (ec) return failure(systemError("open", path, ec));
  if (fs::is_directory(st))
    return failure(systemError("read", path, std::make_error_code(std::errc::is_a_directory)));
  errno = 0;
  std::ifstream in(p, std::ios::binary);
  if (!in) return failure(systemError("open", path, errnoOr(EACCES)));
  std::string data;
  char buffer[64 * 1024];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    data.append(buffer, static_cast<size_t>(in.gcount()));
    if (!in) break;
  }
  if (in.bad()) return failure(systemError("read", path, errnoOr(EIO)));
  return data;
}

Error mkdirAll(const fs::path& dir, fs::perms mode) {
  fs::path d = dir;
  // "a/b/" names the folder "a/b".
  while (!d.empty() && !d.has_filename() && d.has_relative_path()) d = d.parent_path();
  if (d.empty()) return {};

  std::error_code ec;
  fs::file_status st = fs::status(d, ec);
  if (!ec) {
    if (fs::is_directory(st)) return {};
    return systemError("mkdir", fromPath(d), std::make_error_code(std::errc::not_a_directory));
  }

  fs::path parent = d.parent_path();
  if (!parent.empty() && parent != d)
    if (Error err = mkdirAll(parent, mode)) return err;

  bool created = fs::create_directory(d, ec);
  if (ec) {
    // Someone else may have made it in the meantime.
    std::error_code again;
    if (fs::is_directory(d, again)) return {};
    return systemError("mkdir", fromPath(d), ec);
  }
  if (created) fs::permissions(d, mode, fs::perm_options::replace, ec);  // best effort, as umask would be
  return {};
}

Error writeFile(const std::string& path, std::string_view data, fs::perms mode) {
  fs::path p = toPath(path);
  std::error_code ec;
  bool existed = fs::exists(fs::status(p, ec));
  errno = 0;
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) return systemError("open", path, errnoOr(EACCES));
  if (!existed) {
    // The file is still empty: nothing is readable before its mode is set.
    fs::permissions(p, mode, fs::perm_options::replace, ec);
    if (ec) return systemError("chmod", path, ec);
  }
  stephook::at("file opened: " + fromPath(p.filename()));
  errno = 0;
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  out.flush();
  if (!out) return systemError("write", path, errnoOr(EIO));
  stephook::at("file written: " + fromPath(p.filename()));
  out.close();
  if (out.fail()) return systemError("close", path, errnoOr(EIO));
  return {};
}

namespace {

constexpr size_t kRandomDigits = 16;

std::string randomHex() {
  // random_device draws from the system's cryptographic source, so the name
  // can't be guessed ahead and planted.
  std::random_device rd;
  static const char hex[] = "0123456789abcdef";
  std::string out;
  while (out.size() < kRandomDigits) {
    std::uint32_t v = rd();
    for (int i = 0; i < 8; ++i, v >>= 4) out += hex[v & 0xF];
  }
  return out;
}

bool isTemporaryOf(const std::string& entry, const std::string& name) {
  const std::string_view e(entry);
  if (e.size() != name.size() + 1 + kRandomDigits + 4 || e.substr(0, name.size()) != name) return false;
  if (e[name.size()] != '.' || e.substr(e.size() - 4) != ".tmp") return false;
  return e.substr(name.size() + 1, kRandomDigits).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

void removeTemporaries(const std::string& path) {
  const fs::path target = toPath(path);
  const std::string name = fromPath(target.filename());
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (isTemporaryOf(fromPath(it->path().filename()), name)) found.push_back(it->path());
  // Removing a link removes the link, never what it points to.
  for (const auto& p : found) fs::remove(p, ec);
}

Error replaceFile(const std::string& path, std::string_view data, fs::perms mode, const RenameFn& rename) {
  const fs::path target = toPath(path);
  // Steps are named after the file, not the random name, so that a test can
  // stop at them.
  const std::string step = fromPath(target.filename()) + ".tmp";
  // What a save stopped half-way left before (a killed launcher, a power cut).
  removeTemporaries(path);

  os::NewFile file;
  std::string tmp;
  fs::path tmpPath;
  std::error_code ec;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = path + "." + randomHex() + ".tmp";
    tmpPath = toPath(tmp);
    ec = file.create(tmpPath, mode);
    if (ec != std::errc::file_exists) break;
  }
  std::error_code ignored;
  if (ec) {
    if (ec != std::errc::file_exists) fs::remove(tmpPath, ignored);  // a half-made file is ours
    return systemError("open", tmp, ec);
  }
  stephook::at("file opened: " + step);
  if ((ec = file.write(data)) || (ec = file.flush())) {
    file.close();
    fs::remove(tmpPath, ignored);
    return systemError("write", tmp, ec);
  }
  stephook::at("file written: " + step);
  if ((ec = file.close())) {
    fs::remove(tmpPath, ignored);
    return systemError("close", tmp, ec);
  }
  ec = rename ? rename(tmpPath, target) : os::renameDurably(tmpPath, target);
  if (ec) {
    fs::remove(tmpPath, ignored);
    return systemError("rename", tmp + " " + path, ec);
  }
  return {};
}

}  // namespace skid::fsio
