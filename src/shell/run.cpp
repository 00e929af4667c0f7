#include "shell/run.h"

#include <filesystem>
#include <iostream>
#include <streambuf>

#include "shell/browser/browser_shell.h"
#include "shell/dialog_answers.h"
#ifdef _WIN32
#include "shell/system_browser.h"
#include "shell/win32/missing_runtime.h"
#include "shell/win32/runtime.h"
#include "shell/win32/webview_shell.h"
#else
#include "shell/gtk/gtk_shell.h"
#endif

namespace skid::shell {
namespace {

#ifdef _WIN32

// Passes everything on to `out` and hands the first line, once complete, to
// onLine: the browser shell's address, printed once it is listening.
class FirstLine : public std::streambuf {
 public:
  FirstLine(std::ostream& out, std::function<void(const std::string&)> onLine)
      : out_(out), onLine_(std::move(onLine)) {}

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    out_.put(static_cast<char>(c));
    if (!done_) {
      if (c == '\n') {
        done_ = true;
        out_.flush();
        onLine_(line_);
      } else {
        line_ += static_cast<char>(c);
      }
    }
    return c;
  }
  int sync() override {
    out_.flush();
    return 0;
  }

 private:
  std::ostream& out_;
  std::function<void(const std::string&)> onLine_;
  std::string line_;
  bool done_ = false;
};

Error runDesktop(const Options& options) {
  auto runtime = win32::findRuntime();
  if (runtime) return win32::run(options, *runtime);
  std::string text = win32::missingRuntimeText(runtime.error());
  auto choice = win32::chooseOnMissingRuntime(options.dialogAnswers,
                                              [&] { return win32::askOpenInBrowser(options.title, text); });
  if (choice == win32::MissingRuntimeChoice::Quit) return {};
  FirstLine tee(std::cout, [](const std::string& address) { (void)openInSystemBrowser(address); });
  std::ostream out(&tee);
  return browser::run(options, out);
}

#else

Error runDesktop(const Options& options) { return gtk::run(options); }

#endif

}  // namespace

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
    case Backend::Desktop:
      return runDesktop(options);
  }
  return {};
}

}  // namespace skid::shell
