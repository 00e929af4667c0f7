// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/page_unload.h"

#include <cstdlib>
#include <string>

#include "build_constants.h"
#include "platform/env.h"

namespace skid::shell {

std::chrono::milliseconds unloadDelay() {
  if (build::developmentBuild) {
    std::string ms = platform::getEnv("SKID_UNLOAD_AFTER_MS");
    char* end = nullptr;
    long n = ms.empty() ? -1 : std::strtol(ms.c_str(), &end, 10);
    if (n >= 0 && end && *end == '\0') return std::chrono::milliseconds(n);
  }
  return std::chrono::seconds(10);
}

void PageUnload::minimized(bool yes, Clock::time_point now) {
  if (!yes) minimizedSince_.reset();
  else if (!minimizedSince_) minimizedSince_ = now;
}

std::optional<PageUnload::Clock::time_point> PageUnload::due() const {
  if (unloaded_ || !unloadable_ || !minimizedSince_) return std::nullopt;
  return *minimizedSince_ + delay_;
}

CallHandler withPageSignals(CallHandler call, std::function<void(bool)> onUnloadable) {
  return [call = std::move(call), onUnloadable = std::move(onUnloadable)](const std::string& method,
                                                                         const Json& args) -> Result<Json> {
    if (method != "Unloadable") return call(method, args);
    if (!args.is_array() || args.size() != 1 || !args[0].is_boolean())
      return failure(newError("Unloadable takes one true or false"));
    onUnloadable(args[0].get<bool>());
    return Json();
  };
}

}  // namespace skid::shell
