// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How far the window's start got, and the two ways the window gives up on
// the WebView2 Runtime so that the browser can take over: a start that
// never reached the page's first call in time, and a runtime whose
// processes keep failing under the page.
//
//   startStepText(step)       what the start was waiting for, for the log and the player
//   windowGaveUp(why, detail) the error the window's run returns then
//   gaveUp(err)               which of the two, when err is one of them
#include <chrono>
#include <optional>
#include <string>

#include "base/error.h"

namespace skid::shell::win32 {

// How long the runtime has, from the window's start (or from a new view
// after a failure), to bring the page to its first call.
inline constexpr std::chrono::seconds kStartLimit{20};

// The steps of a start, in order; Done from the page's first call on.
enum class StartStep { Environment, Controller, Script, Navigation, Page, FirstCall, Done };

std::string startStepText(StartStep step);

enum class WindowGaveUp {
  StartHung,     // the start stopped at a step; detail: the step's text
  KeepsFailing,  // the runtime's processes failed too often; detail: how often
};

Error windowGaveUp(WindowGaveUp why, const std::string& detail);
std::optional<WindowGaveUp> gaveUp(const Error& err);

}  // namespace skid::shell::win32
