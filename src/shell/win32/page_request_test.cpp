// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/page_request.h"

#include <gtest/gtest.h>

namespace skid::shell::win32 {
namespace {

const std::vector<Asset> kFiles = {
    {"index.html", "text/html; charset=utf-8", "<!doctype html>"},
    {"assets/index-1a2b.js", "text/javascript", "console.log(1)"},
    {"assets/bai jamjuree.woff2", "font/woff2", "wOF2"},
};

TEST(PageRequest, MapsAddressesToPageFiles) {
  struct Case {
    const char* uri;
    const char* want;  // nullptr: no file
  } cases[] = {
      {"https://skid-launcher.invalid", "index.html"},
      {"https://skid-launcher.invalid/", "index.html"},
      {"https://skid-launcher.invalid/index.html", "index.html"},
      {"https://skid-launcher.invalid/?x=1#top", "index.html"},
      {"https://skid-launcher.invalid#token", "index.html"},
      {"HTTPS://Skid-Launcher.INVALID/assets/index-1a2b.js", "assets/index-1a2b.js"},
      {"https://skid-launcher.invalid/assets/index-1a2b.js?v=2", "assets/index-1a2b.js"},
      {"https://skid-launcher.invalid/assets/bai%20jamjuree.woff2", "assets/bai jamjuree.woff2"},
      {"https://skid-launcher.invalid/assets%2findex-1a2b.js", "assets/index-1a2b.js"},
      // Paths are case-sensitive, like the files on the Linux side.
      {"https://skid-launcher.invalid/INDEX.HTML", nullptr},
      {"https://skid-launcher.invalid/missing.js", nullptr},
      {"https://skid-launcher.invalid/assets/../index.html", nullptr},
      {"https://skid-launcher.invalid/%zz", nullptr},
      {"https://skid-launcher.invalid/%2", nullptr},
      {"https://skid-launcher.invalid/index.html%00", nullptr},
      // Other origins that merely start the same way.
      {"https://skid-launcher.invalid.example.com/index.html", nullptr},
      {"https://skid-launcher.invalid:8443/index.html", nullptr},
      {"http://skid-launcher.invalid/index.html", nullptr},
      {"https://example.com/https://skid-launcher.invalid/", nullptr},
      {"", nullptr},
  };
  const PageFiles files(kFiles);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    const Asset* got = pageFileFor(files, c.uri);
    if (!c.want) {
      EXPECT_EQ(got, nullptr);
      continue;
    }
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->path, c.want);
    EXPECT_TRUE(isPageURI(c.uri));
  }
  EXPECT_FALSE(isPageURI("https://skid-launcher.invalid.example.com/"));
  EXPECT_FALSE(isPageURI("about:blank"));
}

}  // namespace
}  // namespace skid::shell::win32
