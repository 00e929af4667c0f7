// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/page_state.h"

#include <utility>

namespace skid::shell {

bool PageLife::loading() {
  if (state_ == PageState::Loading) return false;
  state_ = PageState::Loading;
  held_.clear();
  return true;
}

std::vector<std::string> PageLife::listening() {
  // A late report from a page that is gone or asleep must not bring it back to Listening.
  if (state_ == PageState::Gone || state_ == PageState::Asleep) return {};
  state_ = PageState::Listening;
  // Hands over the held messages and leaves the list empty, so none is delivered twice.
  return std::exchange(held_, {});
}

std::vector<std::string> PageLife::asleep(bool yes) {
  if (yes) {
    // A loading page stays Loading, so its messages wait for the glue, not for the wake.
    if (state_ == PageState::Listening) state_ = PageState::Asleep;
    return {};
  }
  // Waking must not turn a page that is still loading into a listening one.
  if (state_ != PageState::Asleep) return {};
  state_ = PageState::Listening;
  return std::exchange(held_, {});
}

void PageLife::gone() {
  state_ = PageState::Gone;
  held_.clear();
}

std::optional<std::string> PageLife::toPage(std::string message) {
  switch (state_) {
    case PageState::Listening:
      return message;
    case PageState::Loading:
    case PageState::Asleep:
      held_.push_back(std::move(message));
      return std::nullopt;
    case PageState::Gone:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace skid::shell
