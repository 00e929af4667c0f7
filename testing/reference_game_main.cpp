// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// skid-reference-game: writes the reference game for tests and the demo.
//   skid-reference-game game DIR [1.2|1.2alt|1.0]   the game folder
//   skid-reference-game dlls DIR                     the runtime libraries
//   skid-reference-game notices DIR                  every known notice text, one folder per version
//   skid-reference-game data DIR                     the launcher's build data made from it
#include <cstdio>
#include <string>

#include "reference_game.h"

using namespace skid::testing;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s game|dlls|notices|data DIR [1.2|1.2alt|1.0]\n", argv[0]);
    return 2;
  }
  std::string what = argv[1];
  std::filesystem::path dir = argv[2];
  skid::Error err;
  if (what == "game") {
    std::string form = argc > 3 ? argv[3] : "1.2";
    ExeForm exe = form == "1.0" ? ExeForm::V10 : form == "1.2alt" ? ExeForm::V12Alt : ExeForm::V12;
    err = writeReferenceGame(dir, exe);
  } else if (what == "dlls") {
    err = writeReferenceDlls(dir);
  } else if (what == "notices") {
    for (const char* name : {"LICENSE", "THIRD_PARTY_NOTICES.md"}) {
      auto versions = noticeVersions(name);
      for (size_t i = 0; i < versions.size() && !err; ++i)
        err = writeFileAt(dir / ("v" + std::to_string(i + 1)) / name, versions[i]);
    }
  } else if (what == "data") {
    for (const auto& [name, content] : buildData())
      if (!err) err = writeFileAt(dir / name, content);
  } else {
    std::fprintf(stderr, "unknown command %s\n", what.c_str());
    return 2;
  }
  if (err) {
    std::fprintf(stderr, "%s\n", err.text().c_str());
    return 1;
  }
  return 0;
}
