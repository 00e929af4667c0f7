// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target for the sign-in's loopback callback: raw HTTP requests
// through httplib's request reading and the launcher's handler. Only a
// request for the right Host with the right state may hand over a code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "http_stream.h"
#include "online/signin_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string host = "127.0.0.1:8080", state = "s7a7e";
  httplib::Server svr;
  svr.set_keep_alive_max_count(1);
  std::string code;
  int codes = 0;
  skid::online::detail::answerCallbacks(svr, host, state, "https://skid-online.invalid",
                                        [&](const std::string& c) {
                                          code = c;
                                          ++codes;
                                        });
  const std::string answer = fuzz::serve(svr, {reinterpret_cast<const char*>(data), size});
  if (codes > 0 && (code.empty() || answer.find("You're signed in") == std::string::npos)) __builtin_trap();
  return 0;
}
