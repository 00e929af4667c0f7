#pragma once
// The application object: the one native object the page talks to.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "base/context.h"
#include "base/error.h"
#include "bindings.h"
#include "shell/shell.h"

namespace skid {

// A platform's name; this build's is "windows", so every platform-dependent
// choice takes the Windows side (the game is the Windows game everywhere).
struct Platform {
  const char* value;
  // The game's name as messages use it.
  std::string gameApp() const;
  bool operator==(const Platform& other) const;
};
inline constexpr Platform PlatformWindows{"windows"};
inline constexpr Platform PlatformMacOS{"macos"};
inline constexpr Platform thisPlatform = PlatformWindows;

// No error when err is, or wraps, the error of a cancelled context;
// otherwise err unchanged (a deadline stays an error).
Error cancelled(const Error& err);

using Window = std::shared_ptr<shell::Window>;

class App {
 public:
  // site: the service's base address; every trailing "/" is removed.
  explicit App(std::string site);

  const std::string& site() const { return site_; }

  // Called once by the shell, on a thread of its own, with the window context.
  void startup(Window window);
  // The window context; null before start-up.
  Window context() const;

  // A context that ends after `limit` or when its cancel function is called;
  // the cancel function replaces any earlier one as the one CancelWork calls.
  std::pair<Context, CancelFunc> work(Clock::duration limit);
  void CancelWork();

  // Emits "progress" with the fraction and label (nothing before start-up).
  void stages(double fraction, const std::string& label);
  // A callback that emits "progress" with its fraction and this fixed label.
  std::function<void(double)> progress(std::string label);

  // Unminimises and shows the window; nothing before start-up.
  void bringToFront();

  // Handles one launch link: remembers its Event and tells the page.
  void openURL(const std::string& text);

  // The pending launch-link Event (0 when none) and its clearing once a
  // state read took it; clearing only when it is still the same Event keeps
  // a link that arrived meanwhile.
  std::int64_t pendingLinkEvent() const;
  void clearLinkEvent(std::int64_t taken);

  // Stores the cancel function of the running sign-in; cancels it on request.
  void setStopSignIn(CancelFunc stop);
  void stopSignInNow();

  // Adds every operation the page can call.
  void bind(Bindings& table);

 private:
  const std::string site_;
  mutable std::mutex mu_;
  Window ctx_;
  std::int64_t linkEvent_ = 0;
  CancelFunc stopSignIn_;
  CancelFunc stopWork_;
};

// The App of this process: "SKID_EVENT_URL" when non-empty, else the built-in address.
std::unique_ptr<App> NewApp();

// Reads launch links from the command line and adds the single-instance lock.
void platformSetup(App& app, shell::Options& options, const std::vector<std::string>& args);

// The window options of the launcher (everything but the single-instance
// lock), showing the given page files.
shell::Options windowOptions(App& app, const Bindings& table, std::vector<shell::Asset> page);

}  // namespace skid
