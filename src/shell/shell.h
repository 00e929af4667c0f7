#pragma once
// The window shell: shows the built-in page in an embedded browser view,
// passes the page's calls to the bound operations and carries events to the
// page. One interface, one backend per folder: gtk/ (WebKitGTK), browser/
// (served on 127.0.0.1 for any browser), win32/ (WebView2, later).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "platform/platform.h"

namespace skid::shell {

// One built-in page file, served from memory at "/" + path.
struct Asset {
  std::string_view path;  // "index.html", "assets/index-1a2b.js"
  std::string_view mime;
  std::string_view data;
};

// The window context handed to the start-up hook. Every method may be
// called from any thread; the backend moves UI work to its UI thread.
class Window {
 public:
  virtual ~Window() = default;
  // The page's handlers for `name` get the values of the array `data` in order.
  virtual void emit(const std::string& name, const Json& data) = 0;
  virtual void unminimise() = 0;
  virtual void show() = 0;
  // Returns at once; the system browser opens the address.
  virtual void openURL(const std::string& url) = 0;
  // The chosen path, or empty text when the user cancels; an error only
  // when the dialog itself fails.
  virtual Result<std::string> chooseFolder(const std::string& title) = 0;
  virtual Result<std::string> chooseFile(const std::string& title, const std::string& filterName,
                                         const std::string& pattern) = 0;
  virtual void setClipboard(const std::string& text) = 0;
  // Closes the window; run() then returns.
  virtual void quit() = 0;
};

// A bound operation: the page's arguments as a JSON array, the result as JSON
// (null for none) or an error whose text the page shows unchanged.
using CallHandler = std::function<Result<Json>(const std::string& method, const Json& args)>;

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct SingleInstance {
  std::string id;
  platform::SecondStart onSecondStart;
};

struct Options {
  std::string title;
  int width = 0, height = 0;
  int minWidth = 0, minHeight = 0;
  Rgba background;
  std::vector<Asset> assets;
  // Runs once, on a thread of its own, while the window is being made.
  std::function<void(std::shared_ptr<Window>)> onStartup;
  CallHandler call;
  // Enumerations the page can read: {"Platform": {"Windows": "windows", ...}}.
  Json enums = Json::object();
  std::optional<SingleInstance> singleInstance;
  // This start's command-line arguments without the program path, handed to
  // a running instance when there is one.
  std::vector<std::string> args;
  // A file of scripted answers that the folder and file dialogs take instead
  // of asking (DialogAnswers); empty: the real dialogs.
  std::string dialogAnswers;
};

}  // namespace skid::shell
