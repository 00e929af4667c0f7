// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "release/partial.h"

#include <system_error>

#include "base/fsio.h"
#include "base/json.h"

namespace skid::release {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view dataSuffix = ".part";
constexpr std::string_view recordSuffix = ".part.json";

bool safeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

void removeQuietly(const fs::path& p) {
  std::error_code ignored;
  fs::remove(p, ignored);
}

std::optional<fs::file_time_type> modified(const fs::path& p) {
  std::error_code ec;
  auto t = fs::last_write_time(p, ec);
  if (ec) return std::nullopt;
  return t;
}

}  // namespace

std::string partialName(const Asset& asset) {
  std::string name = asset.Name;
  if (name.empty()) {
    std::string_view url = asset.URL;
    url = url.substr(0, url.find_first_of("?#"));
    if (auto scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
    auto slash = url.rfind('/');
    name = slash == std::string_view::npos ? std::string() : std::string(url.substr(slash + 1));
  }
  std::string out;
  for (char c : name) out += safeChar(c) ? c : '_';
  // No name of dots alone (".", ".."), and none that starts with one.
  while (!out.empty() && out.front() == '.') out.erase(0, 1);
  return out.empty() ? "download" : out;
}

std::string partialFamily(const std::string& name) {
  std::string out;
  for (char c : name) {
    bool run = (c >= '0' && c <= '9') || c == '.';
    if (!run) out += c;
    else if (out.empty() || out.back() != '#') out += '#';
  }
  return out;
}

void sweepPartials(const fs::path& folder, const std::string& name, fs::file_time_type now) {
  std::error_code ec;
  const std::string family = partialFamily(name);
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path p = it->path();
    std::string file = fsio::fromPath(p.filename());
    if (file.ends_with(".tmp")) {  // a record save that was stopped half-way
      removeQuietly(p);
      continue;
    }
    std::string base;
    if (file.ends_with(recordSuffix)) base = file.substr(0, file.size() - recordSuffix.size());
    else if (file.ends_with(dataSuffix)) base = file.substr(0, file.size() - dataSuffix.size());
    else continue;
    const fs::path data = folder / fsio::toPath(base + std::string(dataSuffix));
    const fs::path record = folder / fsio::toPath(base + std::string(recordSuffix));
    auto dataTime = modified(data), recordTime = modified(record);
    bool stale = !dataTime || !recordTime || (base != name && partialFamily(base) == family) ||
                 now - std::max(*dataTime, *recordTime) > partialMaxAge;
    if (stale) removeQuietly(p);
  }
}

partialFile::partialFile(const fs::path& folder, const std::string& name)
    : data_(folder / fsio::toPath(name + std::string(dataSuffix))),
      record_(folder / fsio::toPath(name + std::string(recordSuffix))) {}

Result<partialRecord> readPartialRecord(const fs::path& path) {
  auto text = fsio::readFile(fsio::fromPath(path));
  if (!text) return failure(text.error());
  try {
    Json j = Json::parse(*text);
    partialRecord r;
    r.url = j.at("url").get<std::string>();
    r.size = j.at("size").get<std::int64_t>();
    r.sha256 = j.at("sha256").get<std::string>();
    r.total = j.value("total", std::int64_t{0});
    r.etag = j.value("etag", std::string());
    r.lastModified = j.value("lastModified", std::string());
    return r;
  } catch (const std::exception& e) {
    return failure(errorf("read %s: %s", fsio::fromPath(path), e.what()));
  }
}

std::int64_t partialFile::open(const Asset& asset, partialRecord& rec) {
  auto kept = readPartialRecord(record_);
  std::error_code ec;
  auto length = fs::file_size(data_, ec);
  bool fits = kept && !ec && kept->url == asset.URL && kept->size == asset.Size && kept->sha256 == asset.SHA256 &&
              (asset.Size <= 0 || static_cast<std::int64_t>(length) <= asset.Size) &&
              (!kept->sha256.empty() || !kept->etag.empty() || !kept->lastModified.empty());
  if (!fits) {
    discard();
    return 0;
  }
  rec = *kept;
  return static_cast<std::int64_t>(length);
}

Error partialFile::begin(const partialRecord& rec) {
  Json j = {{"url", rec.url},   {"size", rec.size}, {"sha256", rec.sha256},
            {"total", rec.total}, {"etag", rec.etag}, {"lastModified", rec.lastModified}};
  return fsio::replaceFile(fsio::fromPath(record_), j.dump(), fs::perms::owner_read | fs::perms::owner_write);
}

void partialFile::discard() {
  removeQuietly(data_);
  removeQuietly(record_);
}

}  // namespace skid::release
