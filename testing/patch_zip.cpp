// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "patch_zip.h"

#include <fstream>
#include <iterator>

namespace skid::testing {

namespace fs = std::filesystem;

namespace {

// The reference game's files under "game/" as writeReferenceGame writes
// them (one language text), for a disc image.
std::vector<std::pair<std::string, std::string>> discFiles(ExeForm exe) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& path : referencePaths()) {
    if (!path.starts_with("game/")) continue;
    std::string rel = path.substr(5);
    // At the top level, .txt means a language text: "french.txt" is dropped here, just as
    // writeReferenceGame skips it, so the image and the folder form of the disc hold the same
    // files.
    if (rel.ends_with(".txt") && rel.find('/') == std::string::npos && rel != "english.txt") continue;
    // referenceContent would give the 1.2 bytes for the executable, so the requested form is put
    // in here.
    files.emplace_back("game/" + rel, rel == "Skid.exe" ? referenceExe(exe) : referenceContent(path));
  }
  return files;
}

const char* const autorun = "[autorun]\r\nopen=setup.exe\r\nlabel=Skid\r\n";

}  // namespace

std::vector<ZipItem> patchItems(const std::string& version) {
  return {
      {"dinput8.dll", "fake proxy dinput8.dll for the Windows Patch " + version},
      {"patches/skid-lan-ce.ini", "[patch]\nversion=" + version + "\n"},
      {"patches\\maps\\readme.txt", "maps of the Windows Patch " + version + "\n"},
  };
}

Error makePatchZip(const fs::path& out, const fs::path& installerProgram, const std::string& version,
                   const std::vector<ZipItem>& extra) {
  std::ifstream in(installerProgram, std::ios::binary);
  if (!in) return errorf("open %s: can't read the installer program", installerProgram.string());
  // The empty {} is the end-of-stream iterator, so this takes the file to its end, in binary mode
  // so that no byte is translated on Windows.
  std::string program((std::istreambuf_iterator<char>(in)), {});
  auto items = patchItems(version);
  items.push_back({"skid-install.exe", std::move(program)});
  items.insert(items.end(), extra.begin(), extra.end());
  return makeZip(out, items);
}

std::vector<ZipItem> update12Items(const std::vector<std::string>& names) {
  const char* const paths[] = {"game/Skid.exe", "game/cache/gamedata.pak", "game/cache/gamedata.sig"};
  std::vector<ZipItem> items;
  // Names pair with paths by position: a fourth name is ignored, and two names give two files.
  // Content is looked up by the manifest path because it is derived from that exact spelling;
  // "CACHE\GAMEDATA.PAK" as a seed would give different bytes.
  for (size_t i = 0; i < names.size() && i < 3; ++i) items.push_back({names[i], referenceContent(paths[i])});
  items.push_back({"readme.txt", "The Skid 1.2 update.\n"});
  return items;
}

Error makeUpdate12Zip(const fs::path& out, const std::vector<std::string>& names) {
  return makeZip(out, update12Items(names));
}

Error writeFakeDisc(const fs::path& dir, ExeForm exe) {
  // Creates dir as well, through writeFileAt. A failure in either step is returned at once and
  // leaves what was already written.
  if (Error e = writeFileAt(dir / "autorun.inf", autorun)) return e;
  return writeReferenceGame(dir / "game", exe);
}

Error makeFakeDiscImage(const fs::path& out, ExeForm exe) {
  std::vector<ZipItem> items{{"autorun.inf", autorun}};
  for (auto& [path, content] : discFiles(exe)) items.push_back({path, content, true});
  return makeZip(out, items);
}

}  // namespace skid::testing
