// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/json.h"
#include "platform/instance_internal.h"

namespace skid::platform::detail {

std::optional<SecondStartMessage> parseSecondStart(std::string_view line) {
  auto message = parseJSON(line);
  if (!message || !message->is_object()) return std::nullopt;
  SecondStartMessage out;
  // A true result from field() means it failed, so a line counts only when both members were read;
  // a half-filled out is dropped.
  if (field(*message, "args", out.args) || field(*message, "workDir", out.workDir)) return std::nullopt;
  return out;
}

}  // namespace skid::platform::detail
