// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/run.h"

#include <filesystem>
#include <memory>

#include "base/startup_log.h"
#include "platform/instance.h"
#include "shell/run_support.h"

namespace skid::shell {

Error run(const Options& options, Backend backend, const std::string& dataDir) {
  // Outlives the listener, whose thread may call it until it is gone.
  auto beforeHandOver = std::make_shared<BeforeHandOver>();
  std::unique_ptr<platform::InstanceListener> listener;
  if (options.singleInstance) {
    std::error_code ec;
    std::string workDir = std::filesystem::current_path(ec).string();
    if (platform::handOver(options.singleInstance->id, options.args, workDir)) {
      startup_log::write("handed this start over to the running launcher");
      return {};
    }
    // A launcher that can't listen still runs; later starts then open their own.
    auto onSecondStart = [beforeHandOver, next = options.singleInstance->onSecondStart](std::vector<std::string> args,
                                                                                         std::string workDir) {
      beforeHandOver->run();
      if (next) next(std::move(args), std::move(workDir));
    };
    if (auto l = platform::listenForSecondStarts(options.singleInstance->id, onSecondStart)) listener = std::move(*l);
  }
  markStart();
  switch (backend) {
    case Backend::Browser:
      startup_log::write("starting the browser shell");
      return serve(options, nullptr);
    case Backend::Desktop:
      return runDesktop(options, dataDir, *beforeHandOver);
  }
  return {};
}

void reportFailure(const Options& options, const Error& why) {
  startup_log::write("start-up failed: " + why.text());
  tellFailure(options, why);
}

}  // namespace skid::shell
