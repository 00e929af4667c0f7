// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/ignore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/startup_log.h"
#include "base/tempdir.h"

namespace skid {
namespace {

// A dropped error still reaches the log with the reason; no error and a
// value write nothing.
TEST(Ignore, LogsWhatItDrops) {
  auto dir = TempDir::make("", "skid-ignore-*");
  ASSERT_TRUE(dir);
  ASSERT_FALSE(startup_log::open((dir->path() / "log").string()).empty());

  ignore(newError("disk full"), "writing the cache");
  ignore(Error(), "nothing to say");
  ignore(Result<int>(5), "a value");
  ignore(Result<int>(failure(newError("gone"))), "removing the folder");
  startup_log::flush();

  std::string text;
  for (const auto& line : startup_log::tail(20)) text += line + "\n";
  EXPECT_NE(text.find("writing the cache (ignored): disk full"), std::string::npos) << text;
  EXPECT_NE(text.find("removing the folder (ignored): gone"), std::string::npos) << text;
  EXPECT_EQ(text.find("nothing to say"), std::string::npos) << text;
  EXPECT_EQ(text.find("a value"), std::string::npos) << text;
}

}  // namespace
}  // namespace skid
