// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Single instance over a Unix domain socket: in $XDG_RUNTIME_DIR (a folder
// only this user can enter) when there is one, else in the abstract
// namespace. Either way a peer of another user is turned away.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/json.h"
#include "platform/instance_internal.h"
#include "platform/env.h"
#include "platform/instance.h"

namespace skid::platform {
namespace {

constexpr size_t maxMessage = 1 << 20;
constexpr int ioTimeoutMs = 5000;

struct Address {
  sockaddr_un addr{};
  socklen_t len = 0;
  std::string file;  // empty for an abstract address
};

Address addressFor(const std::string& id) {
  Address a;
  a.addr.sun_family = AF_UNIX;
  std::string runtime = getEnv("XDG_RUNTIME_DIR");
  std::string name;
  struct stat st;
  if (!runtime.empty() && runtime[0] == '/' && ::stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
      st.st_uid == ::getuid()) {
    a.file = runtime + "/" + id + ".sock";
    name = a.file;
  } else {
    name = std::string(1, '\0') + id + "." + std::to_string(::getuid());
  }
  if (name.size() >= sizeof a.addr.sun_path) name.resize(sizeof a.addr.sun_path - 1);
  std::memcpy(a.addr.sun_path, name.data(), name.size());
  a.len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + (a.file.empty() ? 0 : 1));
  return a;
}

bool samePeerUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

bool waitFor(int fd, short events) {
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, ioTimeoutMs) == 1 && (p.revents & events);
}

bool sendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    if (!waitFor(fd, POLLOUT)) return false;
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// One line, up to maxMessage bytes, within the time-out.
bool readLine(int fd, std::string& line) {
  char buf[4096];
  while (line.find('\n') == std::string::npos) {
    if (line.size() > maxMessage || !waitFor(fd, POLLIN)) return false;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    line.append(buf, static_cast<size_t>(n));
  }
  line.resize(line.find('\n'));
  return true;
}

int connectTo(const Address& a) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class SocketListener : public InstanceListener {
 public:
  SocketListener(int fd, std::string file, SecondStart callback)
      : fd_(fd), file_(std::move(file)), callback_(std::move(callback)) {
    thread_ = std::thread([this] { loop(); });
  }
  ~SocketListener() override {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
    if (!file_.empty()) ::unlink(file_.c_str());
  }

 private:
  void loop() {
    while (!stopping_) {
      int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      serve(client);
      ::close(client);
    }
  }

  void serve(int client) {
    if (!samePeerUser(client)) return;
    std::string line;
    if (!readLine(client, line)) return;
    auto message = detail::parseSecondStart(line);
    if (!message) return;
    callback_(std::move(message->args), std::move(message->workDir));
    sendAll(client, "ok\n");
  }

  int fd_;
  std::string file_;
  SecondStart callback_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace

bool handOver(const std::string& id, const std::vector<std::string>& args, const std::string& workDir) {
  Address a = addressFor(id);
  int fd = connectTo(a);
  if (fd < 0) return false;
  bool delivered = false;
  if (samePeerUser(fd)) {
    Json message = {{"args", args}, {"workDir", workDir}};
    std::string reply;
    delivered = sendAll(fd, encodeJSON(message) + "\n") && readLine(fd, reply) && reply == "ok";
  }
  ::close(fd);
  return delivered;
}

Result<std::unique_ptr<InstanceListener>> listenForSecondStarts(const std::string& id, SecondStart onSecondStart) {
  Address a = addressFor(id);
  if (!a.file.empty()) {
    // A socket file nobody answers on is left over from a launcher that died.
    if (int fd = connectTo(a); fd >= 0) {
      ::close(fd);
      return failure(errorf("another launcher is listening on %s", a.file));
    }
    ::unlink(a.file.c_str());
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return failure(systemError("socket", "", errno));
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len) != 0 || ::listen(fd, 8) != 0) {
    int e = errno;
    ::close(fd);
    return failure(systemError("listen", a.file.empty() ? id : a.file, e));
  }
  if (!a.file.empty()) ::chmod(a.file.c_str(), 0600);
  return std::make_unique<SocketListener>(fd, a.file, std::move(onSecondStart));
}

}  // namespace skid::platform
