// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The built-in page is served from memory at an origin of our own that no
// network answers for: the view asks us for every request under it.
#include <string>
#include <string_view>
#include <vector>

#include "shell/page_files.h"
#include "shell/shell.h"

namespace skid::shell::win32 {

// ".invalid" never resolves, so nothing but this launcher can answer here.
inline constexpr std::string_view kPageOrigin = "https://skid-launcher.invalid";
// The filter that routes the origin's requests to us.
inline constexpr std::string_view kPageFilter = "https://skid-launcher.invalid/*";

// True when `uri` is on the page's origin (and nowhere else: not a longer
// host name, not another scheme or port).
bool isPageURI(std::string_view uri);

// The page file that answers `uri`: "/" is index.html, the query and
// fragment don't count, %XX escapes are decoded. Null when the address is
// not ours or names no page file.
const Asset* pageFileFor(const PageFiles& files, std::string_view uri);

// The response headers of a page file, CRLF-separated as the view takes them.
std::string pageHeaders(const Asset& file);

}  // namespace skid::shell::win32
