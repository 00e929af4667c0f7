// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Comparison of names that ignores the case of letters, as Windows
// and Go's strings.EqualFold see them: file and registry names, HTTP
// header names, JSON keys (one byte at a time: ASCII letters fold).
#include <string_view>

namespace skid {

bool equalFold(std::string_view a, std::string_view b);

}  // namespace skid
