// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "command_line.h"

#include <gtest/gtest.h>

namespace skid {
namespace {

TEST(CommandLine, OptionsCountOnlyBeforeTheFirstLink) {
  using enum shell::Backend;
  using Args = std::vector<std::string>;
  struct Case {
    Args args;
    shell::Backend backend;
    Args rest;
  } cases[] = {
      {{}, Desktop, {}},
      {{"--browser"}, Browser, {}},
      {{"skid://launch?event=5"}, Desktop, {"skid://launch?event=5"}},
      {{"--browser", "skid://launch?event=5"}, Browser, {"skid://launch?event=5"}},
      // A link handed over as the system found it: what follows is its data.
      {{"skid://launch?event=5", "--browser"}, Desktop, {"skid://launch?event=5", "--browser"}},
      {{"SKID:launch", "--browser"}, Desktop, {"SKID:launch", "--browser"}},
      {{"other", "--browser"}, Browser, {"other"}},
      {{"skid:"}, Desktop, {"skid:"}},
      {{"ski", "--browser"}, Browser, {"ski"}},
  };
  for (const auto& c : cases) {
    CommandLine line = readCommandLine(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(line.backend, c.backend) << shown;
    EXPECT_EQ(line.args, c.rest) << shown;
  }
}

}  // namespace
}  // namespace skid
