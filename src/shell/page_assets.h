// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The built page (frontend/), compiled into the executable by
// cmake/embed_page.cmake: index.html, one script, one style sheet, fonts.
#include <vector>

#include "shell/shell.h"

namespace skid::shell {

const std::vector<Asset>& pageAssets();

}  // namespace skid::shell
