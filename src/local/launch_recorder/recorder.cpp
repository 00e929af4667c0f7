// Stands in for Skid.exe and steam.exe in the launch tests. It writes its
// name, arguments and working folder as JSON to the file named by
// SKID_RECORDER_OUT ({"program": "Skid.exe", "args": [...], "dir": "..."}),
// and when
// SKID_RECORDER_HOLD names a file it keeps running until that file exists
// (at most a minute), so that a test can see it in the process list.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

fs::path fromUTF8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

}  // namespace

int main(int argc, char** argv) {
  nlohmann::json record;
  record["program"] = argc > 0 ? utf8(fs::path(argv[0]).filename()) : "";
  record["args"] = nlohmann::json::array();
  for (int i = 1; i < argc; ++i) record["args"].push_back(argv[i]);
  record["dir"] = utf8(fs::current_path());

  if (const char* out = std::getenv("SKID_RECORDER_OUT"); out && *out) {
    // Written aside and renamed, so that a reader sees all of it or nothing.
    const fs::path target = fromUTF8(out);
    fs::path part = target;
    part += ".part";
    std::ofstream(part, std::ios::binary) << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    fs::rename(part, target);
  }
  if (const char* hold = std::getenv("SKID_RECORDER_HOLD"); hold && *hold) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!fs::exists(fromUTF8(hold)) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}
