// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reference_game.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "base/hash.h"

namespace skid::testing {
namespace {

namespace fs = std::filesystem;

const char* levels[] = {"Alpine",   "Bayside",   "Canyon",    "Desert", "Docks",   "Forest",   "Harbour",
                        "Highway",  "Industrial", "Island",   "Mountain", "Quarry", "Riverside", "Speedway",
                        "Stadium",  "Suburbs",   "Tundra",    "Valley", "Waterfront"};
// Counted from the end of levels, so adding or moving a folder there can change which ones get the
// lower-case spelling, and with it their paths and content.
constexpr int lowerCaseLevels = 5;  // the last five folders write "level" in lower case
const char* levelParts[] = {".level", ".levelphysics", ".levelrender", ".levelstream"};
// "english.txt" must stay first: writeReferenceGame skips everything after the first element.
const char* languages[] = {"english.txt", "french.txt", "German.txt", "Italian.txt", "Spanish.txt"};
const char* caches[] = {"boot.pak",          "gamedata.pak",   "gamedata.sig",  "gamedata_boot.pak", "gamedata_boot.sig",
                        "lut_rampak.pak",    "root.pak",       "root_streaming.pak", "shaders-speed.pak"};
const char* dlls[] = {"D3DCompiler_42.dll", "d3dx9_42.dll", "msvcr90.dll"};

// Xors in a byte, then multiplies, wrapping modulo 2^64. std::hash may differ between standard
// libraries, while this gives the same value everywhere. Reading the bytes as unsigned char
// matters for that too, as plain char is signed on some platforms. Changing either constant
// changes the generated files and their sums.
std::uint64_t fnv(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Bytes that look like data rather than text, decided by the seed alone.
std::string pseudoRandom(const std::string& seed, size_t size) {
  // The state must not be zero: the shifts and xors below would keep it zero and fill the output
  // with zero bytes. Setting the low bit rules that out.
  std::uint64_t x = fnv(seed) | 1;
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    out[i] = static_cast<char>(x >> 24);
  }
  return out;
}

// The text line on top makes a file recognizable and is added to the size: "language text" with
// min 2000 and spread 500 has a 35-byte head, so 2035 to 2534 bytes in all. The length comes from
// its own hash, seeded with "#size" appended. spread must not be zero, as it is the divisor.
std::string sized(const std::string& seed, size_t min, size_t spread) {
  std::string head = "skid reference file: " + seed + "\n";
  return head + pseudoRandom(seed, min + fnv(seed + "#size") % spread);
}

}  // namespace

std::vector<std::string> referencePaths() {
  std::vector<std::string> paths;
  for (const char* d : dlls) paths.push_back(std::string("dlls/") + d);
  paths.push_back("game/Skid.exe");
  for (const char* l : languages) paths.push_back(std::string("game/") + l);
  paths.push_back("game/UI/movies/intro.bik");
  paths.push_back("game/UI/movies/credits.bik");
  paths.push_back("game/UI/movies/logo_publisher.bik");
  paths.push_back("game/UI/movies/logo_studio.bik");
  paths.push_back("game/UI/movies/attract.bik");
  for (int i = 1; i <= 26; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "game/UI/movies/event_%02d.bik", i);
    paths.push_back(name);
  }
  paths.push_back("game/binkw32.dll");
  for (const char* c : caches) paths.push_back(std::string("game/cache/") + c);
  for (size_t i = 0; i < std::size(levels); ++i) {
    // With 19 folders and 5 in lower case, this starts at index 14, "Stadium".
    bool lower = i >= std::size(levels) - lowerCaseLevels;
    for (const char* part : levelParts)
      paths.push_back(std::string("game/levels/") + levels[i] + "/" + (lower ? "level" : "Level") + part);
  }
  // Compares bytes, so capitals come before small letters: "game/Skid.exe" sorts ahead of
  // "game/binkw32.dll". buildData writes the manifest rows in this order.
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string referenceExe(ExeForm form) {
  switch (form) {
    case ExeForm::V12: return sized("Skid.exe 1.2", 60000, 8000);
    case ExeForm::V12Alt: return sized("Skid.exe 1.2 second build", 60000, 8000);
    case ExeForm::V10: return sized("Skid.exe 1.0", 56000, 8000);
  }
  // Reached only by a value outside the enumerators.
  return {};
}

// The match is case-sensitive, and a path that isn't in referencePaths still gets content rather
// than an error.
std::string referenceContent(const std::string& path) {
  if (path == "game/Skid.exe") return referenceExe(ExeForm::V12);
  // The five language texts share one seed, so they have identical bytes and differ in the
  // manifest by path alone.
  for (const char* l : languages)
    if (path == std::string("game/") + l) return sized("language text", 2000, 500);
  return sized(path, 300, 4000);
}

Error writeFileAt(const fs::path& path, const std::string& content) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return systemError("mkdir", path.parent_path().string(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing first flushes the buffer, so the check below also catches a write that fails only
  // then, as on a full disk. A failed open shows up there too.
  out.close();
  if (!out) return errorf("write %s: failed", path.string());
  return {};
}

// Stops at the first file that can't be written and leaves the earlier ones in place. Files
// already in gameDir under other names are not removed.
Error writeReferenceGame(const fs::path& gameDir, ExeForm exe) {
  for (const auto& p : referencePaths()) {
    if (!p.starts_with("game/")) continue;
    bool otherLanguage = std::any_of(std::begin(languages) + 1, std::end(languages),
                                     [&](const char* l) { return p == std::string("game/") + l; });
    if (otherLanguage) continue;
    std::string content = p == "game/Skid.exe" ? referenceExe(exe) : referenceContent(p);
    if (Error e = writeFileAt(gameDir / p.substr(5), content)) return e;
  }
  return {};
}

Error writeReferenceDlls(const fs::path& dllDir) {
  for (const char* d : dlls)
    if (Error e = writeFileAt(dllDir / d, referenceContent(std::string("dlls/") + d))) return e;
  return {};
}

// The texts of one name differ just in the release number. An unknown name gives an empty list,
// not an error.
std::vector<std::string> noticeVersions(const std::string& name) {
  if (name == "LICENSE") return {"Skid LAN CE Windows Patch\n\nPermission is granted to use and share this patch.\n"};
  if (name == "THIRD_PARTY_NOTICES.md") {
    std::vector<std::string> out;
    for (int v = 1; v <= 4; ++v)
      out.push_back("# Third-party notices\n\nRelease " + std::to_string(v) + " of the Windows Patch uses:\n\n- zlib\n");
    return out;
  }
  return {};
}

std::vector<std::pair<std::string, std::string>> buildData() {
  // The id Git gives a file's content: SHA-1 over "blob", a space, the size in decimal and a zero
  // byte, then the bytes. The zero byte is built with std::string(1, '\0') because appending the
  // literal "\0" would add nothing.
  auto blob = [](const std::string& bytes) {
    Digest d = Digest::sha1();
    d.update("blob " + std::to_string(bytes.size()) + std::string(1, '\0'));
    d.update(bytes);
    return d.hex();
  };
  std::string manifest;
  // Lists all five language texts and the 1.2 executable, though writeReferenceGame writes one
  // text. The other two executable forms go into files of their own below.
  for (const auto& p : referencePaths()) {
    std::string content = referenceContent(p);
    manifest += sha256Hex(content) + " " + std::to_string(content.size()) + " " + p + "\n";
  }
  std::string alt = referenceExe(ExeForm::V12Alt);
  std::string notices;
  for (const char* name : {"LICENSE", "THIRD_PARTY_NOTICES.md"})
    for (const auto& text : noticeVersions(name)) notices += std::string(name) + " " + blob(text) + "\n";
  return {
      {"manifest.txt", manifest},
      {"skid-1.0.sha256", sha256Hex(referenceExe(ExeForm::V10)) + "\n"},
      {"skid-1.2-alt.txt", sha256Hex(alt) + " " + std::to_string(alt.size()) + "\n"},
      {"notice-blobs.txt", notices},
  };
}

}  // namespace skid::testing
