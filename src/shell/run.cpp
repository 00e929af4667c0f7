#include "shell/run.h"

#include <filesystem>
#include <iostream>

#include "shell/browser/browser_shell.h"
#ifndef _WIN32
#include "shell/gtk/gtk_shell.h"
#endif

namespace skid::shell {

Error run(const Options& options, Backend backend) {
  std::unique_ptr<platform::InstanceListener> listener;
  if (options.singleInstance) {
    std::error_code ec;
    std::string workDir = std::filesystem::current_path(ec).string();
    if (platform::handOver(options.singleInstance->id, options.args, workDir)) return {};
    // A launcher that can't listen still runs; later starts then open their own.
    if (auto l = platform::listenForSecondStarts(options.singleInstance->id, options.singleInstance->onSecondStart))
      listener = std::move(*l);
  }
  switch (backend) {
    case Backend::Browser:
      return browser::run(options, std::cout);
    case Backend::Gtk:
#ifndef _WIN32
      return gtk::run(options);
#else
      return newError("this build has no desktop window yet; start it with --browser");
#endif
  }
  return {};
}

}  // namespace skid::shell
