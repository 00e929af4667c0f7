// The process entry: migrate old data folders, open the launcher's log,
// make the App, set the window options, read launch links and take the
// single-instance lock, then run the window shell until the window closes.
// A start that fails says so to the player, naming the log.
#include "app/app.h"
#include "app/build_info.h"
#include "app/command_line.h"
#include "base/startup_log.h"
#include "local/datadir.h"
#include "platform/platform.h"
#include "shell/page_assets.h"
#include "shell/run.h"

int main(int argc, char** argv) {
  using namespace skid;
  const Error unsupported = platform::prepareProcess();
  local::MigrateOldNames();
  const std::string dataDir = local::DataDir();
  startup_log::open(dataDir);
  // Bound calls run on threads of their own that may still be at work (a
  // set-up, a sign-in waiting on the browser) when the window closes; the App
  // and its table are never destroyed, so those threads never reach freed
  // memory while the process ends.
  App* app = NewApp().release();
  Bindings& table = *new Bindings;
  app->bind(table);

  platform::useInheritedOutput();
  CommandLine line = readCommandLine(platform::programArgs(argc, argv));
  // The arguments may hold a launch link's code: only how many there are.
  startup_log::write("start: version " + (version().empty() ? std::string("(development build)") : version()) +
                     (line.backend == shell::Backend::Browser ? ", browser shell" : ", window") + ", " +
                     std::to_string(line.args.size()) + " argument(s)");

  shell::Options options = windowOptions(*app, table, shell::pageAssets());
  platformSetup(*app, options, line.args);
  if (Error err = unsupported ? unsupported : shell::run(options, line.backend, dataDir)) {
    shell::reportFailure(options, err);
    return 1;
  }
  return 0;
}
