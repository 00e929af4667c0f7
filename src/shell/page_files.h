// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The page's files as a backend serves them: looked up by the path of a
// request, with the type to send.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace skid::shell {

class PageFiles {
 public:
  explicit PageFiles(const std::vector<Asset>& assets);

  // The file for a request path ("/assets/x.js"); "/" and "" are the page
  // document. Null when there is no such file.
  const Asset* find(std::string_view path) const;

 private:
  std::map<std::string, Asset, std::less<>> files_;
};

// The file's MIME type without its parameters: "text/html; charset=utf-8"
// gives "text/html", for APIs that take the charset apart.
std::string_view mimeType(const Asset& asset);

}  // namespace skid::shell
