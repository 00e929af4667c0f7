// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// For targets that fuzz a request handler: the whole request comes from the
// input and the answer goes to a string, through httplib's own request
// handling, with no socket.
#include <httplib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace fuzz {

class MemoryStream : public httplib::Stream {
 public:
  explicit MemoryStream(std::string_view in) : in_(in) {}
  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    const size_t n = std::min(size, in_.size());
    std::memcpy(ptr, in_.data(), n);
    in_.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    out.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 40000;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 8080;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

  std::string out;

 private:
  std::string_view in_;
};

// Server::process_request is protected: reached through a derived class's
// name for it, on any Server.
struct ServerAccess : httplib::Server {
  static bool process(httplib::Server& svr, httplib::Stream& strm, bool& closed) {
    return (svr.*&ServerAccess::process_request)(strm, false, closed, nullptr);
  }
};

// Serves each request in input, as one connection would, until the input
// is used up or the server closes it.
inline std::string serve(httplib::Server& svr, std::string_view input) {
  MemoryStream stream(input);
  for (int i = 0; i < 8; ++i) {
    bool closed = false;
    if (!ServerAccess::process(svr, stream, closed) || closed) break;
  }
  return stream.out;
}

}  // namespace fuzz
