#include "base/fsio.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "base/step_hook_internal.h"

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

Error replaceFile(const std::string& path, std::string_view data, fs::perms mode, const RenameFn& rename) {
  const std::string tmp = path + ".tmp";
  const fs::path tmpPath = toPath(tmp);
  std::error_code ignored;
  if (Error err = writeFile(tmp, data, mode)) {
    fs::remove(tmpPath, ignored);
    return err;
  }
  std::error_code ec;
  if (rename) ec = rename(tmpPath, toPath(path));
  else fs::rename(tmpPath, toPath(path), ec);
  if (ec) {
    fs::remove(tmpPath, ignored);
    return systemError("rename", tmp + " " + path, ec);
  }
  return {};
}

}  // namespace skid::fsio
