#include "zip_maker.h"

#include <cstdlib>
#include <fstream>

#include "base/json.h"

namespace skid::testing {

namespace {
std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
}  // namespace

bool zipToolAvailable() {
#ifdef _WIN32
  return false;
#else
  return std::system("python3 -c 'import zipfile' >/dev/null 2>&1") == 0;
#endif
}

Error makeZip(const std::filesystem::path& out, const std::vector<ZipItem>& items, bool zip64) {
  Json spec = {{"zip64", zip64}, {"entries", Json::array()}};
  for (const auto& i : items) spec["entries"].push_back({{"name", i.name}, {"data", i.data}, {"store", i.store}});
  std::filesystem::path specPath = out;
  specPath += ".json";
  std::ofstream(specPath) << spec.dump();
  std::string cmd = "python3 " + shellQuote(std::string(SKID_TESTING_DIR) + "/make-zip.py") + " " +
                    shellQuote(specPath.string()) + " " + shellQuote(out.string());
  int rc = std::system(cmd.c_str());
  std::filesystem::remove(specPath);
  if (rc != 0) return errorf("make-zip.py failed for %s", out.string());
  return {};
}

}  // namespace skid::testing
