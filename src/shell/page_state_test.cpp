// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/page_state.h"

#include <gtest/gtest.h>

#include <functional>

namespace skid::shell {
namespace {

// Each case drives a page through its steps: "load", "listen", "sleep",
// "wake", "gone" or a message; the messages that reach the page, in order,
// and the reloads seen (a load that ended a page) are checked.
TEST(PageLife, MessagesReachOnlyTheDocumentThatListens) {
  // newGenerations counts the loads that returned true. Traced for the dropped-message case: "old"
  // is held while asleep, "load" discards it and counts 1, "wake" does nothing because the page is
  // loading, "new" is held, and the last "listen" delivers only "new".
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> delivered;
    int newGenerations;
    PageState end;
  } cases[] = {
      {"held while the first document loads", {"a", "load", "b", "listen", "c"}, {"a", "b", "c"}, 0,
       PageState::Listening},
      {"held while asleep, in order", {"listen", "sleep", "a", "b", "wake", "c"}, {"a", "b", "c"}, 0,
       PageState::Listening},
      {"a reload drops what the old page had not taken",
       {"listen", "sleep", "old", "load", "wake", "new", "listen"}, {"new"}, 1, PageState::Listening},
      {"a reload of a listening page", {"listen", "a", "load", "b", "listen"}, {"a", "b"}, 1, PageState::Listening},
      {"nothing while there is no page", {"listen", "gone", "a", "listen", "b"}, {}, 0, PageState::Gone},
      {"a new document after the page went", {"listen", "gone", "a", "load", "b", "listen"}, {"b"}, 1,
       PageState::Listening},
      {"sleeping while loading holds on", {"sleep", "a", "wake", "listen"}, {"a"}, 0, PageState::Listening},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageLife page;
    std::vector<std::string> got;
    int newGenerations = 0;
    // Appends whatever a step releases, so got keeps the order across held and direct messages.
    auto deliver = [&](std::vector<std::string> ms) { got.insert(got.end(), ms.begin(), ms.end()); };
    for (const std::string& step : c.steps) {
      // The bool adds 0 or 1. The first load of a fresh PageLife adds 0, since it starts out
      // Loading; a load after "gone" adds 1.
      if (step == "load") newGenerations += page.loading();
      else if (step == "listen") deliver(page.listening());
      else if (step == "sleep") deliver(page.asleep(true));
      else if (step == "wake") deliver(page.asleep(false));
      else if (step == "gone") page.gone();
      else if (auto now = page.toPage(step)) got.push_back(*now);
    }
    EXPECT_EQ(got, c.delivered);
    EXPECT_EQ(newGenerations, c.newGenerations);
    EXPECT_EQ(page.state(), c.end);
  }
}

// Walks through Loading, Listening, Loading again and Gone; calls are taken in Listening alone.
TEST(PageLife, OnlyAListeningDocumentCalls) {
  PageLife page;
  EXPECT_FALSE(page.takesCalls()) << "loading";
  page.listening();
  EXPECT_TRUE(page.takesCalls());
  page.loading();
  EXPECT_FALSE(page.takesCalls()) << "the old document on its way out";
  page.listening();
  // Called from Listening, so the refusal that follows comes from the page being gone, not from a
  // load.
  page.gone();
  EXPECT_FALSE(page.takesCalls());
}

}  // namespace
}  // namespace skid::shell
