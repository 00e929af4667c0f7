// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target for Skid Online's answers: a body read as the first JSON
// value in it, decoded as each record the launcher asks for, and a failure
// answer's message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/client.h"
#include "online/client_internal.h"
#include "online/decode.h"

namespace {

template <class T>
void decodeAs(const skid::Json& v) {
  T out{};
  (void)skid::online::decodeJSON(v, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skid::online;
  const std::string body(reinterpret_cast<const char*>(data), size);
  detail::failureMessage(body);
  auto json = detail::decodeFirst(body);
  if (!json) return 0;
  decodeAs<User>(*json);
  decodeAs<GameAccount>(*json);
  decodeAs<Event>(*json);
  Options options;
  if (!decodeJSON(*json, options)) {
    options.Pick(1, 1);
    skid::Json back = options;  // what the page is sent
    skid::encodeJSON(back);
  }
  // The session and launch-code answers wrap a record under one key.
  std::string code;
  (void)decodeRecord(*json, "launch code", "code", code);
  User user;
  (void)decodeRecord(*json, "session", "user", user);
  return 0;
}
