#pragma once
// The browser backend: serves the page and the bridge on 127.0.0.1 for any
// browser (end-to-end tests in Chromium, machines without a desktop).
//   GET  /, /<page file>              the page, no token needed
//   POST /bridge/call                 one call; token in X-Bridge-Token
//   GET  /bridge/events?token=TOKEN   server-sent events
// A bridge request without the right token, or any request whose Host is
// not exactly 127.0.0.1:PORT, gets 403.
#include <ostream>

#include "shell/shell.h"

namespace skid::shell::browser {

// Prints "http://127.0.0.1:PORT/#token=TOKEN" as the first line on `out`,
// then serves until the Window's quit is called.
Error run(const Options& options, std::ostream& out);

}  // namespace skid::shell::browser
