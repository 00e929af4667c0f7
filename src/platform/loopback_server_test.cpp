// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/loopback_server.h"

#include <gtest/gtest.h>

namespace skid::http {
namespace {

// Binds a socket of another program's making to 127.0.0.1:port, asking to
// share the address as SO_REUSEADDR does; true when the system lets it.
bool anotherCanBind(int port) {
  socket_t s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return false;
  int yes = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<unsigned short>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  httplib::detail::close_socket(s);
  return bound;
}

// On Windows a port bound with SO_REUSEADDR can be bound again by any
// program that asks the same, which then receives our connections (the
// sign-in's callback with its code, the page's bridge). A loopback server's
// port stays its own while it serves.
TEST(LoopbackServer, NoOtherSocketCanTakeItsPort) {
  LoopbackServer server;
  server.server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ours", "text/plain"); });
  const int port = server.start();
  ASSERT_NE(port, 0);
#ifdef _WIN32
  EXPECT_FALSE(anotherCanBind(port));
#else
  // Linux lets only sockets of the same user share a port; nothing to see.
  (void)anotherCanBind;
#endif
  httplib::Client client("127.0.0.1", port);
  auto res = client.Get("/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "ours");
}

}  // namespace
}  // namespace skid::http
