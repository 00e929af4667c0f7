// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target for the browser shell's server: raw HTTP requests through
// httplib's request reading and every route (page files, bridge calls, the
// event stream), with the Host and token checks. A call must reach the
// operations only with the token.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "http_stream.h"
#include "shell/browser/browser_shell_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skid::shell;
  static const std::string host = "127.0.0.1:8080", token = "0123456789abcdef";
  static const std::string page = "<!doctype html><html><head></head><body>page</body></html>";
  auto shared = std::make_shared<browser::detail::Shared>();
  shared->listeners.broadcast("{\"event\":\"x\",\"data\":[]}");
  shared->listeners.stop();  // an event stream ends at once instead of waiting
  Options options;
  options.assets = {{"index.html", "text/html", page}, {"app.js", "text/javascript", "console.log(1)"}};
  options.enums = skid::Json{{"Platform", {{"Windows", "windows"}}}};
  bool called = false;
  options.call = [&](const std::string&, const skid::Json& args) -> skid::Result<skid::Json> {
    called = true;
    return args;
  };
  browser::detail::route(shared, options, host, token);
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::serve(shared->server, input);
  if (called && input.find(token) == std::string::npos) __builtin_trap();
  return 0;
}
