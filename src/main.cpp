// The process entry: migrate old data folders, make the App, set the window
// options, read launch links and take the single-instance lock, then run the
// window shell until the window closes.
#include <chrono>
#include <ctime>
#include <iostream>

#include "app.h"
#include "console.h"
#include "local/datadir.h"
#include "shell/page_assets.h"
#include "shell/run.h"
#ifdef _WIN32
#include "shell/win32/args.h"
#endif

namespace {

void logFailure(const std::string& text) {
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", std::localtime(&now));
  std::cerr << stamp << " " << text << std::endl;
}

// The arguments as UTF-8: on Windows argv is in the ANSI code page, which
// can't hold every folder name a link may carry.
std::vector<std::string> commandLine(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  return skid::shell::win32::processArgs();
#else
  return {argv + 1, argv + argc};
#endif
}

}  // namespace

int main(int argc, char** argv) {
  using namespace skid;
  local::MigrateOldNames();
  // Bound calls run on threads of their own that may still be at work (a
  // set-up, a sign-in waiting on the browser) when the window closes; the App
  // and its table are never destroyed, so those threads never reach freed
  // memory while the process ends.
  App* app = NewApp().release();
  Bindings& table = *new Bindings;
  app->bind(table);

  useInheritedOutput();
  std::vector<std::string> args;
  auto backend = shell::Backend::Desktop;
  for (const std::string& arg : commandLine(argc, argv)) {
    if (arg == "--browser") backend = shell::Backend::Browser;
    else args.push_back(arg);
  }

  shell::Options options = windowOptions(*app, table, shell::pageAssets());
  platformSetup(*app, options, args);
  if (Error err = shell::run(options, backend)) {
    logFailure(err.text());
    return 1;
  }
  return 0;
}
