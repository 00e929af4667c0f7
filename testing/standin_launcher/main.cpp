// A stand-in for the Windows launcher while the real one isn't in the
// Windows build: it keeps single instance exactly as the launcher does, so
// the installer can be built and tested around it.
//
// A start that finds a running instance hands its arguments over and ends.
// Otherwise it listens and waits until a later start hands it "--quit" (or
// it is killed). When SKID_STANDIN_LOG names a file, it appends what happens
// there, one line each: "listening ARGS", "second start ARGS", "quit", with
// ARGS as a JSON list.
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "base/json.h"
#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The launcher's own single-instance identifier.
constexpr const char* instanceId = "net.quillon.SkidLauncher";

std::vector<std::string> arguments(int argc, char** argv) {
#ifdef _WIN32
  // argv is in the ANSI code page, which loses letters outside it.
  (void)argv;
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> out;
  for (int i = 1; wide && i < n && i < argc; ++i) {
    int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string s(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, s.data(), size, nullptr, nullptr);
    out.push_back(std::move(s));
  }
  LocalFree(wide);
  return out;
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

void log(const std::string& line) {
  std::string file = skid::platform::getEnv("SKID_STANDIN_LOG");
  if (!file.empty()) {
    std::ofstream out(std::filesystem::u8path(file), std::ios::app | std::ios::binary);
    out << line << '\n';
  }
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  auto args = arguments(argc, argv);
  std::error_code ec;
  if (skid::platform::handOver(instanceId, args, std::filesystem::current_path(ec).string())) return 0;

  std::mutex mu;
  std::condition_variable cv;
  bool quit = false;
  auto listener = skid::platform::listenForSecondStarts(instanceId, [&](std::vector<std::string> more, std::string) {
    log("second start " + skid::encodeJSON(skid::Json(more)));
    std::lock_guard lock(mu);
    for (const auto& a : more) quit = quit || a == "--quit";
    cv.notify_all();
  });
  if (!listener) {
    log("can't listen: " + listener.error().text());
    return 1;
  }
  log("listening " + skid::encodeJSON(skid::Json(args)));
  std::unique_lock lock(mu);
  cv.wait(lock, [&] { return quit; });
  lock.unlock();
  listener->reset();
  log("quit");
  return 0;
}
