// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Single instance over a named pipe, \\.\pipe\<id>-<user SID>: only this
// user may open or create it (its security descriptor names the user alone),
// remote clients are turned away, and the listener creates it as the first
// instance. A hand-over also checks the process on the other end: this
// user, this logon session, an integrity level no lower than ours and this
// very program; a pipe someone else made first (a sandboxed process of the
// same user can) gets nothing, and this start goes on as a launcher of its
// own.
//
// While it listens, the launcher also owns the mutex "Local\<id>-<user SID>"
// (the user's own, like the pipe, so that another user of the session can't
// hold it): the installer waits for it before replacing the launcher's
// files, and an owner that dies leaves it abandoned, which ends that wait as
// well.
#include "platform/win32/util.h"  // windows.h first: sddl.h needs it

#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "base/json.h"
#include "platform/instance_internal.h"
#include "platform/files.h"
#include "platform/instance.h"

namespace skid::platform {
namespace {

using win::Handle;

constexpr size_t maxMessage = 1 << 20;
constexpr DWORD ioTimeoutMs = 5000;
constexpr DWORD pipeBuffer = 64 * 1024;

// The token's user SID of a process, as a copy this code owns.
std::vector<BYTE> processUser(HANDLE process) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return {};
  Handle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<BYTE> info(size);
  if (!size || !GetTokenInformation(token.get(), TokenUser, info.data(), size, &size)) return {};
  PSID sid = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
  std::vector<BYTE> copy(GetLengthSid(sid));
  if (!CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid)) return {};
  return copy;
}

std::wstring sidText(std::vector<BYTE>& sid) {
  wchar_t* text = nullptr;
  if (sid.empty() || !ConvertSidToStringSidW(sid.data(), &text)) return {};
  std::wstring out = text;
  LocalFree(text);
  return out;
}

std::wstring pipeName(const std::string& id, const std::wstring& user) {
  return L"\\\\.\\pipe\\" + win::widen(id) + L"-" + user;
}

// Security attributes that let only the given user (by SID text) in.
class UserOnly {
 public:
  explicit UserOnly(const std::wstring& user) {
    std::wstring sddl = L"O:" + user + L"D:P(A;;GA;;;" + user + L")";
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd_, nullptr)) {
      attributes_.nLength = sizeof attributes_;
      attributes_.lpSecurityDescriptor = sd_;
      attributes_.bInheritHandle = FALSE;
    }
  }
  ~UserOnly() {
    if (sd_) LocalFree(sd_);
  }
  UserOnly(const UserOnly&) = delete;
  UserOnly& operator=(const UserOnly&) = delete;
  SECURITY_ATTRIBUTES* get() { return sd_ ? &attributes_ : nullptr; }

 private:
  PSECURITY_DESCRIPTOR sd_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

// Waits for an overlapped operation on h to end, at most timeoutMs, and
// gives up early when stop (if any) is set. A given-up operation is
// cancelled and its end awaited, so that ov may go away afterwards.
bool complete(HANDLE h, OVERLAPPED& ov, HANDLE stop, DWORD timeoutMs, DWORD& done) {
  HANDLE waits[2] = {ov.hEvent, stop};
  DWORD w = WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, timeoutMs);
  if (w != WAIT_OBJECT_0) {
    CancelIoEx(h, &ov);
    GetOverlappedResult(h, &ov, &done, TRUE);
    return false;
  }
  return GetOverlappedResult(h, &ov, &done, FALSE);
}

bool transfer(HANDLE h, bool write, char* data, DWORD size, DWORD& done, HANDLE stop) {
  Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) return false;
  OVERLAPPED ov{};
  ov.hEvent = event.get();
  BOOL ok = write ? WriteFile(h, data, size, nullptr, &ov) : ReadFile(h, data, size, nullptr, &ov);
  if (!ok && GetLastError() != ERROR_IO_PENDING) return false;
  return complete(h, ov, stop, ioTimeoutMs, done);
}

bool sendAll(HANDLE h, std::string data, HANDLE stop) {
  size_t sent = 0;
  while (sent < data.size()) {
    DWORD n = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - sent, pipeBuffer));
    if (!transfer(h, true, data.data() + sent, chunk, n, stop) || n == 0) return false;
    sent += n;
  }
  return true;
}

// One line, up to maxMessage bytes, each read within the time-out.
bool readLine(HANDLE h, std::string& line, HANDLE stop) {
  char buf[4096];
  while (line.find('\n') == std::string::npos) {
    if (line.size() > maxMessage) return false;
    DWORD n = 0;
    if (!transfer(h, false, buf, sizeof buf, n, stop) || n == 0) return false;
    line.append(buf, n);
  }
  line.resize(line.find('\n'));
  return true;
}

// The integrity level of a process's token: the last part of its mandatory
// label (0x1000 Low, 0x2000 Medium, 0x3000 High). Nothing when unreadable.
std::optional<DWORD> integrityLevel(HANDLE process) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return std::nullopt;
  Handle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenIntegrityLevel, nullptr, 0, &size);
  std::vector<BYTE> info(size);
  if (!size || !GetTokenInformation(token.get(), TokenIntegrityLevel, info.data(), size, &size)) return std::nullopt;
  PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(info.data())->Label.Sid;
  if (!IsValidSid(sid) || *GetSidSubAuthorityCount(sid) == 0) return std::nullopt;
  return *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1);
}

// The program file a process runs, as a file identity (however its path is spelled).
std::optional<FileID> processImage(HANDLE process) {
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(process, 0, path.data(), &size)) return std::nullopt;
  path.resize(size);
  auto id = fileIdentity(std::filesystem::path(path));
  return id ? std::optional<FileID>(*id) : std::nullopt;
}

std::optional<DWORD> sessionOf(DWORD pid) {
  DWORD session = 0;
  return ProcessIdToSessionId(pid, &session) ? std::optional<DWORD>(session) : std::nullopt;
}

}  // namespace

namespace detail {

bool trustedPeer(const PeerFacts& ours, const PeerFacts& theirs) {
  // Another user, a sandboxed (lower-integrity) process of this user, one
  // in another logon session or another program could have made the pipe
  // first to take the links meant for the launcher: no hand-over to them.
  return ours.user && theirs.user && *ours.user == *theirs.user && ours.session && theirs.session &&
         *ours.session == *theirs.session && ours.integrity && theirs.integrity &&
         *theirs.integrity >= *ours.integrity && ours.image && theirs.image && *ours.image == *theirs.image;
}

}  // namespace detail

namespace {

detail::PeerFacts peerFacts(HANDLE process, DWORD pid) {
  detail::PeerFacts facts;
  if (auto user = processUser(process); !user.empty()) facts.user = win::narrow(sidText(user));
  facts.session = sessionOf(pid);
  facts.integrity = integrityLevel(process);
  facts.image = processImage(process);
  return facts;
}

// Whether the pipe's server is this launcher as this user runs it.
bool serverIsLauncher(HANDLE pipe) {
  ULONG pid = 0;
  if (!GetNamedPipeServerProcessId(pipe, &pid)) return false;
  if (pid == GetCurrentProcessId()) return true;
  Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return false;
  return detail::trustedPeer(peerFacts(GetCurrentProcess(), GetCurrentProcessId()), peerFacts(process.get(), pid));
}

class PipeListener : public InstanceListener {
 public:
  PipeListener(Handle pipe, std::wstring user, std::wstring mutexName, SecondStart callback)
      : pipe_(std::move(pipe)),
        user_(std::move(user)),
        mutexName_(std::move(mutexName)),
        callback_(std::move(callback)),
        stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        connected_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = std::thread([this] { loop(); });
    // Listening means holding the mutex too: back only once it is taken.
    if (ready_) WaitForSingleObject(ready_.get(), INFINITE);
  }
  ~PipeListener() override {
    SetEvent(stop_.get());
    thread_.join();
  }
  bool usable() const { return stop_ && connected_ && ready_; }

 private:
  // The mutex is taken on this thread because only its owner thread may
  // release it, and this thread lives exactly as long as the listener.
  void loop() {
    UserOnly security(user_);
    Handle mutex(CreateMutexW(security.get(), FALSE, mutexName_.c_str()));
    bool owned = false;
    if (mutex) {
      DWORD w = WaitForSingleObject(mutex.get(), 0);
      owned = w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
    }
    if (ready_) SetEvent(ready_.get());
    // A connection that fails is dropped and the next one awaited; only a
    // pipe that fails again and again ends the listener.
    for (int failures = 0; usable() && !stopping();) {
      if (accept()) {
        failures = 0;
        serve();
      } else if (stopping() || ++failures > 100) {
        break;
      }
      DisconnectNamedPipe(pipe_.get());
    }
    if (owned) ReleaseMutex(mutex.get());
  }

  bool stopping() const { return WaitForSingleObject(stop_.get(), 0) != WAIT_TIMEOUT; }

  // Waits for a client; false when the listener stops or the connection fails.
  bool accept() {
    ResetEvent(connected_.get());
    OVERLAPPED ov{};
    ov.hEvent = connected_.get();
    if (ConnectNamedPipe(pipe_.get(), &ov)) return true;
    DWORD n = 0;
    switch (GetLastError()) {
      case ERROR_PIPE_CONNECTED:  // the client came before the call
        return true;
      case ERROR_IO_PENDING:
        return complete(pipe_.get(), ov, stop_.get(), INFINITE, n);
      default:  // ERROR_NO_DATA: the client came and went already
        return false;
    }
  }

  void serve() {
    HANDLE pipe = pipe_.get();
    std::string line;
    if (!readLine(pipe, line, stop_.get())) return;
    auto message = detail::parseSecondStart(line);
    if (!message) return;
    callback_(std::move(message->args), std::move(message->workDir));
    if (!sendAll(pipe, "ok\n", stop_.get())) return;
    // Disconnecting or closing throws away what the client hasn't read yet:
    // wait until it has closed its end after reading the answer, even when
    // the listener is stopping (the callback may well have asked for that),
    // or the later start would take itself for the only one.
    char rest[64];
    DWORD n = 0;
    while (transfer(pipe, false, rest, sizeof rest, n, nullptr) && n > 0) {
    }
  }

  Handle pipe_;
  std::wstring user_;
  std::wstring mutexName_;
  SecondStart callback_;
  Handle stop_;
  Handle connected_;
  Handle ready_;
  std::thread thread_;
};

}  // namespace

bool handOver(const std::string& id, const std::vector<std::string>& args, const std::string& workDir) {
  auto user = processUser(GetCurrentProcess());
  std::wstring sid = sidText(user);
  if (sid.empty()) return false;
  std::wstring name = pipeName(id, sid);
  // The listener serves one start at a time; others find it busy and wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ioTimeoutMs);
  Handle pipe;
  for (;;) {
    pipe.reset(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (pipe) break;
    if (GetLastError() != ERROR_PIPE_BUSY) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    WaitNamedPipeW(name.c_str(), static_cast<DWORD>(left.count()));
  }
  if (!serverIsLauncher(pipe.get())) return false;
  // Windows lets a program take the foreground only when the one in front
  // allows it: this start is (the player just opened a link), so it passes
  // that on to the launcher it hands over to, which then comes to the front.
  if (ULONG pid = 0; GetNamedPipeServerProcessId(pipe.get(), &pid)) AllowSetForegroundWindow(pid);
  Json message = {{"args", args}, {"workDir", workDir}};
  std::string reply;
  return sendAll(pipe.get(), encodeJSON(message) + "\n", nullptr) && readLine(pipe.get(), reply, nullptr) &&
         reply == "ok";
}

Result<std::unique_ptr<InstanceListener>> listenForSecondStarts(const std::string& id, SecondStart onSecondStart) {
  auto user = processUser(GetCurrentProcess());
  std::wstring sid = sidText(user);
  if (sid.empty()) return failure(win::lastError("OpenProcessToken"));
  std::wstring name = pipeName(id, sid);
  UserOnly security(sid);
  if (!security.get()) return failure(win::lastError("ConvertStringSecurityDescriptorToSecurityDescriptor"));
  Handle pipe(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                               PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                               pipeBuffer, pipeBuffer, 0, security.get()));
  if (!pipe) {
    DWORD e = GetLastError();
    if (e == ERROR_ACCESS_DENIED || e == ERROR_PIPE_BUSY)
      return failure(errorf("another launcher is listening on %s", win::narrow(name)));
    return failure(win::winError("CreateNamedPipe", win::narrow(name), e));
  }
  auto listener = std::make_unique<PipeListener>(std::move(pipe), sid, L"Local\\" + win::widen(id) + L"-" + sid,
                                                 std::move(onSecondStart));
  if (!listener->usable()) return failure(win::lastError("CreateEvent"));
  return listener;
}

}  // namespace skid::platform
