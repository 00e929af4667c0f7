// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/window_start.h"

namespace skid::shell::win32 {
namespace {

struct GaveUpError : ErrorNode {
  WindowGaveUp why;
  std::string detail;
  std::string text() const override {
    return why == WindowGaveUp::StartHung
               ? "the window didn't come up within " + std::to_string(kStartLimit.count()) +
                     " seconds (still waiting for " + detail + ")"
               : "the WebView2 Runtime failed " + detail + " while showing the launcher's page";
  }
};

}  // namespace

std::string startStepText(StartStep step) {
  switch (step) {
    case StartStep::Environment:
      return "the runtime's environment";
    case StartStep::Controller:
      return "the view";
    case StartStep::Script:
      return "the page's bridge script";
    case StartStep::Navigation:
      return "the page's navigation";
    case StartStep::Page:
      return "the page";
    case StartStep::FirstCall:
      return "the page's first call";
    case StartStep::Done:
      break;
  }
  return "the start";
}

Error windowGaveUp(WindowGaveUp why, const std::string& detail) {
  auto node = std::make_shared<GaveUpError>();
  node->why = why;
  node->detail = detail;
  return Error(node);
}

std::optional<WindowGaveUp> gaveUp(const Error& err) {
  if (const auto* e = as<GaveUpError>(err)) return e->why;
  return std::nullopt;
}

}  // namespace skid::shell::win32
