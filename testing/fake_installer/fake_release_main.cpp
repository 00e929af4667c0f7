// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// skid-fake-release: the fake world's release files from the command line,
// for the demo and for trying the launcher by hand.
//   skid-fake-release patch-zip OUT.zip [VERSION [INSTALLER]]
//   skid-fake-release update12-zip OUT.zip       prints the zip's SHA-256
//   skid-fake-release disc DIR [1.0|1.2]
//   skid-fake-release disc-image OUT.iso [1.0|1.2]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/hash.h"
#include "patch_zip.h"

using namespace skid;

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto usage = [] {
    std::fprintf(stderr,
                 "usage: skid-fake-release patch-zip OUT.zip [VERSION [INSTALLER]]\n"
                 "       skid-fake-release update12-zip OUT.zip\n"
                 "       skid-fake-release disc DIR [1.0|1.2]\n"
                 "       skid-fake-release disc-image OUT.iso [1.0|1.2]\n");
    return 2;
  };
  if (args.size() < 2) return usage();
  const std::string& cmd = args[0];
  std::filesystem::path out = args[1];
  auto exe = args.size() > 2 && args[2] == "1.2" ? testing::ExeForm::V12 : testing::ExeForm::V10;
  Error err;
  if (cmd == "patch-zip") {
    std::string version = args.size() > 2 ? args[2] : "1.3.0";
    std::filesystem::path installer = args.size() > 3 ? args[3] : SKID_FAKE_INSTALLER;
    err = testing::makePatchZip(out, installer, version);
  } else if (cmd == "update12-zip") {
    err = testing::makeUpdate12Zip(out);
    if (!err) {
      std::ifstream in(out, std::ios::binary);
      std::printf("%s\n", sha256Hex(std::string((std::istreambuf_iterator<char>(in)), {})).c_str());
    }
  } else if (cmd == "disc") {
    err = testing::writeFakeDisc(out, exe);
  } else if (cmd == "disc-image") {
    err = testing::makeFakeDiscImage(out, exe);
  } else {
    return usage();
  }
  if (err) {
    std::fprintf(stderr, "skid-fake-release: %s\n", err.text().c_str());
    return 1;
  }
  return 0;
}
