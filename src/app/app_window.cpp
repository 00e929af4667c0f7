// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app.h"

#include <functional>

#include "build_info.h"
#include "shell/dialog_answers.h"

namespace skid {

shell::Options windowOptions(App& app, const Bindings& table, std::vector<shell::Asset> page) {
  shell::Options o;
  o.title = "Skid LAN CE Launcher";
  o.width = 960;
  o.height = 600;
  o.minWidth = 880;
  o.minHeight = 600;
  o.background = {7, 10, 18, 255};
  o.assets = std::move(page);
  o.onStartup = [&app](WindowRef window) { app.startup(std::move(window)); };
  o.call = std::bind_front(&Bindings::call, &table);
  o.enums = {{"Platform", {{"Windows", PlatformWindows.value}, {"MacOS", PlatformMacOS.value}}}};
  o.dialogAnswers = shell::DialogAnswers::from(shell::dialogAnswersFile(devBuild()));
  return o;
}

}  // namespace skid
