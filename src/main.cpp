// The process entry: migrate old data folders, make the App, set the window
// options, read launch links and take the single-instance lock, then run the
// window shell until the window closes.
#include <chrono>
#include <ctime>
#include <iostream>

#include "app.h"
#include "command_line.h"
#include "console.h"
#include "local/datadir.h"
#include "platform/platform.h"
#include "shell/page_assets.h"
#include "shell/run.h"

namespace {

void logFailure(const std::string& text) {
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", std::localtime(&now));
  std::cerr << stamp << " " << text << std::endl;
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
  CommandLine line = readCommandLine(platform::programArgs(argc, argv));

  shell::Options options = windowOptions(*app, table, shell::pageAssets());
  platformSetup(*app, options, line.args);
  if (Error err = shell::run(options, line.backend)) {
    logFailure(err.text());
    return 1;
  }
  return 0;
}
