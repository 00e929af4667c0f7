// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/credentials.h"

namespace skid::platform {

std::string credentialStoreName() { return "Credential Manager"; }

}  // namespace skid::platform
