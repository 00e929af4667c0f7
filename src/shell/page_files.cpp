#include "shell/page_files.h"

namespace skid::shell {

PageFiles::PageFiles(const std::vector<Asset>& assets) {
  for (const Asset& a : assets) files_["/" + std::string(a.path)] = a;
}

const Asset* PageFiles::find(std::string_view path) const {
  if (path.empty() || path == "/") path = "/index.html";
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second;
}

std::string_view mimeType(const Asset& asset) { return asset.mime.substr(0, asset.mime.find(';')); }

}  // namespace skid::shell
