// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the page in a view is doing, and the messages (answers and events)
// it can't take yet. Kept apart from any toolkit; the Window drives it on
// its UI thread.
//
//   PageLife::loading()        a new document is on its way; true when it
//                              replaces a page (a reload): a new generation
//   PageLife::listening()      the document's glue reports in: what waited
//   PageLife::asleep(yes)      the view sleeps / wakes: what waited on waking
//   PageLife::gone()           the view and its page are gone
//   PageLife::toPage(message)  the message when it may go now; else held
//                              (loading, asleep) or dropped (gone)
//   PageLife::takesCalls()     a call now is from the document that listens
#include <optional>
#include <string>
#include <vector>

namespace skid::shell {

enum class PageState {
  Loading,    // a document is on its way and hasn't reported in: hold
  Listening,  // messages go straight through
  Asleep,     // the view sleeps (a message would wake it): hold
  Gone,       // no page: drop, until the next document starts loading
};

class PageLife {
 public:
  PageState state() const { return state_; }

  // From Loading nothing changes: no document has reported in since, so
  // nothing held is an old page's. From any other state the old page is
  // over: what it was sent and hadn't taken is dropped, and true says so.
  bool loading();
  std::vector<std::string> listening();
  std::vector<std::string> asleep(bool yes);
  void gone();
  std::optional<std::string> toPage(std::string message);
  // The glue reports in before the page's own scripts can call, so a call
  // while the document loads is the old document's, made on its way out.
  bool takesCalls() const { return state_ == PageState::Listening; }

 private:
  PageState state_ = PageState::Loading;
  std::vector<std::string> held_;
};

}  // namespace skid::shell
