#include "base/tempdir.h"

#include <random>
#include <utility>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include <vector>
#else
#include <sys/stat.h>
#endif

namespace skid {

namespace {

#ifdef _WIN32
// A folder that only the user running the launcher may open: a protected
// DACL (nothing inherited from %TEMP%, whose own may let other users in)
// with one entry, full control for the user, inherited by everything
// created inside. False with ec set when the folder or its DACL can't be
// made; false alone when something of that name exists already.
bool makePrivateDir(const std::filesystem::path& p, std::error_code& ec) {
  auto fail = [&ec] {
    ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    return false;
  };
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return fail();
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size ? size : 1);
  const bool gotUser = GetTokenInformation(token, TokenUser, user.data(), size, &size);
  CloseHandle(token);
  if (!gotUser) return fail();
  PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;

  const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
  std::vector<unsigned char> aclBytes(aclSize);
  ACL* acl = reinterpret_cast<ACL*>(aclBytes.data());
  SECURITY_DESCRIPTOR sd;
  if (!InitializeAcl(acl, aclSize, ACL_REVISION) ||
      !AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS, sid) ||
      !InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) || !SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&sd, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return fail();
  SECURITY_ATTRIBUTES attrs{sizeof attrs, &sd, FALSE};
  if (CreateDirectoryW(p.c_str(), &attrs)) return true;
  if (GetLastError() == ERROR_ALREADY_EXISTS) return false;
  return fail();
}
#else
// Creates the folder owner-only from the start (0700), so that it is never
// open to others for a moment. False, with no error, when something of that
// name exists already.
bool makePrivateDir(const std::filesystem::path& p, std::error_code& ec) {
  if (::mkdir(p.c_str(), 0700) == 0) return true;
  if (errno != EEXIST) ec = std::error_code(errno, std::generic_category());
  return false;
}
#endif

// The system's temporary folder as its variable names it, for a message when
// the folder can't be used (Windows keeps the environment in UTF-16).
std::filesystem::path tempDirNamed() {
#ifdef _WIN32
  for (const wchar_t* name : {L"TMP", L"TEMP"})
    if (const wchar_t* v = _wgetenv(name); v && *v) return v;
#else
  for (const char* name : {"TMPDIR", "TMP", "TEMP"})
    if (const char* v = std::getenv(name); v && *v) return v;
#endif
  return "temporary folder";
}

}  // namespace

Result<TempDir> TempDir::make(const std::filesystem::path& parent, std::string_view pattern) {
  std::error_code ec;
  std::filesystem::path dir = parent.empty() ? std::filesystem::temp_directory_path(ec) : parent;
  if (ec) return failure(systemError("mkdir", (tempDirNamed() / pattern).string(), ec));
  std::string prefix(pattern), suffix;
  if (auto star = pattern.rfind('*'); star != std::string_view::npos) {
    prefix = std::string(pattern.substr(0, star));
    suffix = std::string(pattern.substr(star + 1));
  }
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char rnd[17];
    std::snprintf(rnd, sizeof rnd, "%08x", static_cast<unsigned>(rng()));
    auto p = dir / (prefix + rnd + suffix);
    if (makePrivateDir(p, ec)) return TempDir(p);
    if (ec) return failure(systemError("mkdir", p.string(), ec));
  }
  return failure(errorf("mkdir %s: too many name collisions", (dir / pattern).string()));
}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    (void)remove();  // best effort: a leftover folder is only clutter in the temporary folder
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

TempDir::~TempDir() { (void)remove(); }  // best effort, as above

Error TempDir::remove() {
  if (path_.empty()) return {};
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  auto p = path_;
  path_.clear();
  if (ec) return systemError("remove", p.string(), ec);
  return {};
}

std::filesystem::path TempDir::keep() { return std::exchange(path_, {}); }

}  // namespace skid
