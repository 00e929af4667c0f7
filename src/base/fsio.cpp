#include "base/fsio.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

#ifdef _WIN32
// The system's error in the portable terms the callers test (isNotExist, a
// permission refused, a full disk) and word as elsewhere; others as they are.
std::error_code lastError() {
  const DWORD e = GetLastError();
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    default:
      return std::error_code(static_cast<int>(e), std::system_category());
  }
}
#else
std::error_code lastError() { return std::error_code(errno, std::generic_category()); }
#endif

// A new file at `path` that nothing may be in the place of: a file or a link
// planted there makes it fail (EEXIST) instead of being followed. Written
// whole and flushed to the disk before it is closed, so that a rename over
// the old file never exposes an empty one after a power cut.
struct NewFile {
#ifdef _WIN32
  HANDLE h = INVALID_HANDLE_VALUE;
  std::error_code create(const fs::path& path, fs::perms mode) {
    // CREATE_NEW fails on anything already there; a reparse point is opened
    // as itself, never followed. Modes mean only the read-only flag here.
    const DWORD attrs = (mode & fs::perms::owner_write) == fs::perms::none ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attrs | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return h == INVALID_HANDLE_VALUE ? lastError() : std::error_code();
  }
  std::error_code write(std::string_view data) {
    while (!data.empty()) {
      DWORD n = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 30));
      if (!WriteFile(h, data.data(), want, &n, nullptr)) return lastError();
      data.remove_prefix(n);
    }
    return {};
  }
  std::error_code flush() { return FlushFileBuffers(h) ? std::error_code() : lastError(); }
  std::error_code close() {
    const bool ok = CloseHandle(std::exchange(h, INVALID_HANDLE_VALUE));
    return ok ? std::error_code() : lastError();
  }
  ~NewFile() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
#else
  int fd = -1;
  std::error_code create(const fs::path& path, fs::perms mode) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return lastError();
    // The mode exactly as asked, whatever the umask: the file is still empty.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return lastError();
    return {};
  }
  std::error_code write(std::string_view data) {
    while (!data.empty()) {
      ssize_t n = ::write(fd, data.data(), data.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return lastError();
      data.remove_prefix(static_cast<size_t>(n));
    }
    return {};
  }
  std::error_code flush() { return ::fsync(fd) == 0 ? std::error_code() : lastError(); }
  std::error_code close() { return ::close(std::exchange(fd, -1)) == 0 ? std::error_code() : lastError(); }
  ~NewFile() {
    if (fd >= 0) ::close(fd);
  }
#endif
};

// Renames `from` over `to` so that the new name is on the disk when it
// returns: with write-through on Windows, by flushing the folder elsewhere
// (best effort: some file systems can't flush a folder, and the rename has
// happened either way).
std::error_code renameDurably(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return lastError();
#else
  if (::rename(from.c_str(), to.c_str()) != 0) return lastError();
  fs::path dir = to.parent_path();
  if (dir.empty()) dir = ".";
  if (int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    (void)::fsync(fd);
    ::close(fd);
  }
#endif
  return {};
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

  NewFile file;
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
  ec = rename ? rename(tmpPath, target) : renameDurably(tmpPath, target);
  if (ec) {
    fs::remove(tmpPath, ignored);
    return systemError("rename", tmp + " " + path, ec);
  }
  return {};
}

}  // namespace skid::fsio
