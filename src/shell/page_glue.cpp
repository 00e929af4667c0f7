// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/page_glue.h"

namespace skid::shell {

std::string bridgeObjectScript(const Json& enums, std::string_view members) {
  std::string script = R"(Object.defineProperty(window,"__skidBridge",{value:Object.freeze({enums:)" + encodeJSON(enums);
  if (!members.empty()) script.append(",").append(members);
  return script + "})});";
}

}  // namespace skid::shell
