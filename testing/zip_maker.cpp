#include "zip_maker.h"

#include <cstdio>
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
  // Data may be any bytes: each byte from 0x80 up goes as a lone surrogate
  // escape, which make-zip.py turns back into that byte (surrogateescape).
  std::string spec = std::string("{\"zip64\":") + (zip64 ? "true" : "false") + ",\"entries\":[";
  for (size_t n = 0; n < items.size(); ++n) {
    const auto& i = items[n];
    spec += (n ? "," : "") + std::string("{\"name\":") + Json(i.name).dump() + ",\"store\":" + (i.store ? "true" : "false") +
            ",\"data\":\"";
    for (unsigned char c : i.data) {
      char esc[8];
      if (c >= 0x80 || c < 0x20 || c == '"' || c == '\\') {
        std::snprintf(esc, sizeof esc, c >= 0x80 ? "\\udc%02x" : "\\u%04x", c);
        spec += esc;
      } else {
        spec += static_cast<char>(c);
      }
    }
    spec += "\"}";
  }
  spec += "]}";
  std::filesystem::path specPath = out;
  specPath += ".json";
  std::ofstream(specPath, std::ios::binary) << spec;
  std::string cmd = "python3 " + shellQuote(std::string(SKID_TESTING_DIR) + "/make-zip.py") + " " +
                    shellQuote(specPath.string()) + " " + shellQuote(out.string());
  int rc = std::system(cmd.c_str());
  std::filesystem::remove(specPath);
  if (rc != 0) return errorf("make-zip.py failed for %s", out.string());
  return {};
}

}  // namespace skid::testing
