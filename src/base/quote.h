// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Text quoting for "%q" in messages, exactly as strconv.Quote (base/error.h).
#include <string>
#include <string_view>

namespace skid {

// Double-quoted, with \" \\ \a \b \f \n \r \t \v, \xNN for each byte that is
// not valid UTF-8, and \uXXXX / \UXXXXXXXX for runes that are not printable.
std::string quote(std::string_view text);

}  // namespace skid
