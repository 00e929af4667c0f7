// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/page_unload.h"

#include <gtest/gtest.h>

namespace skid::shell {
namespace {

using namespace std::chrono_literals;
using Clock = PageUnload::Clock;

TEST(PageUnload, DueOnlyWhenAwayLongEnoughAndTheWordIsGiven) {
  const Clock::time_point t0{};
  struct Case {
    const char* name;
    std::function<void(PageUnload&)> steps;
    std::optional<Clock::time_point> due;
  };
  const Case cases[] = {
      {"a fresh page in sight", [](PageUnload&) {}, std::nullopt},
      {"minimized, but the page hasn't spoken", [&](PageUnload& r) { r.minimized(true, t0); }, std::nullopt},
      {"minimized and unloadable", [&](PageUnload& r) { r.minimized(true, t0), r.unloadable(true); }, t0 + 10s},
      {"unloadable, then busy again",
       [&](PageUnload& r) { r.minimized(true, t0), r.unloadable(true), r.unloadable(false); }, std::nullopt},
      {"a second minimize keeps the first time",
       [&](PageUnload& r) { r.minimized(true, t0), r.minimized(true, t0 + 5s), r.unloadable(true); }, t0 + 10s},
      {"restored, then minimized again counts afresh",
       [&](PageUnload& r) {
         r.minimized(true, t0), r.unloadable(true), r.minimized(false, t0 + 3s), r.minimized(true, t0 + 20s);
       },
       t0 + 30s},
      {"already unloaded", [&](PageUnload& r) { r.minimized(true, t0), r.unloadable(true), r.unloaded(true); },
       std::nullopt},
      // The same page (suspended, not made afresh) keeps its word.
      {"brought back, then out of sight again",
       [&](PageUnload& r) {
         r.minimized(true, t0), r.unloadable(true), r.unloaded(true), r.minimized(false, t0 + 20s),
             r.unloaded(false), r.minimized(true, t0 + 30s);
       },
       t0 + 40s},
  };
  for (const auto& c : cases) {
    PageUnload r(10s);
    c.steps(r);
    EXPECT_EQ(r.due(), c.due) << c.name;
  }
}

TEST(PageUnload, ThePageSignalIsTheShellsAndOtherCallsPassThrough) {
  std::vector<bool> said;
  std::vector<std::string> passed;
  CallHandler call = withPageSignals(
      [&](const std::string& method, const Json&) -> Result<Json> {
        passed.push_back(method);
        return Json("bound");
      },
      [&](bool yes) { said.push_back(yes); });

  EXPECT_EQ(*call("State", Json::array()), Json("bound"));
  EXPECT_EQ(*call("Unloadable", Json::array({true})), Json());
  EXPECT_EQ(*call("Unloadable", Json::array({false})), Json());
  for (const Json& bad : {Json::array(), Json::array({1}), Json::array({"yes"}), Json::array({true, true})})
    EXPECT_FALSE(call("Unloadable", bad)) << bad.dump();

  EXPECT_EQ(said, (std::vector<bool>{true, false}));
  EXPECT_EQ(passed, (std::vector<std::string>{"State"}));
}

}  // namespace
}  // namespace skid::shell
