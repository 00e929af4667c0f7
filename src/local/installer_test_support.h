// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The world of the installer tests: a private temporary folder (TMPDIR, TMP
// and TEMP point at it, so every "skid-install-…" and "skid-1.2-…" folder
// the code makes lands there and can be seen to go), the real fake installer
// (testing/fake_installer) run as a child process and logging its command
// lines, a fake disc, and a loopback file host for the hosted 1.2 update.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/files_test_support.h"
#include "base/error_test_support.h"
#include "base/fsio.h"
#include "file_host.h"
#include "local/installer.h"
#include "local/local_test_support.h"
#include "patch_zip.h"

namespace skid::local::installtest {

namespace fs = std::filesystem;

inline std::string fakeInstaller() { return SKID_FAKE_INSTALLER; }

using testfiles::slurp;

class InstallerWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    root = tmp_.path();
    sysTemp = root / "systemp";
    fs::create_directories(sysTemp);
    for (const char* v : {"TMPDIR", "TMP", "TEMP"}) env.set(v, fsio::fromPath(sysTemp));
    for (const char* v : {"SKID_FAKE_INSTALLER_FAULT_ON", "SKID_FAKE_INSTALLER_JUNK", "SKID_FAKE_INSTALLER_LONG_LINE",
                          "SKID_FAKE_INSTALLER_FLOOD", "SKID_FAKE_INSTALLER_ERROR", "SKID_FAKE_INSTALLER_EXIT",
                          "SKID_FAKE_INSTALLER_STALL", "SKID_FAKE_INSTALLER_BUNDLED", "SKID_FAKE_INSTALLER_PRINT", "SKID_FAKE_INSTALLER_TAIL"})
      env.set(v, std::nullopt);
    env.set("SKID_FAKE_INSTALLER_LOG", fsio::fromPath(root / "installer.log"));
  }

  // The disc as a folder (the 1.0 game under "game/").
  std::string disc() {
    fs::path d = root / "disc";
    if (!fs::exists(d)) {
      Error e = testing::writeFakeDisc(d);
      EXPECT_THAT(e, IsOk());
    }
    return fsio::fromPath(d);
  }

  // A game folder holding the reference game in the given form.
  std::string game(testing::ExeForm exe = testing::ExeForm::V10, const std::string& name = "game") {
    fs::path g = root / name;
    Error e = testing::writeReferenceGame(g, exe);
    EXPECT_THAT(e, IsOk());
    return fsio::fromPath(g);
  }

  // An unpacked 1.2 update folder, for the installer to have at hand.
  std::string bundledUpdate() {
    fs::path u = root / "bundled";
    const char* const paths[] = {"game/Skid.exe", "game/cache/gamedata.pak", "game/cache/gamedata.sig"};
    for (const char* p : paths) {
      Error e = testing::writeFileAt(u / std::string(p).substr(5), testing::referenceContent(p));
      EXPECT_THAT(e, IsOk());
    }
    return fsio::fromPath(u);
  }

  // Each run of the fake installer so far: its arguments.
  std::vector<std::vector<std::string>> runs() const {
    std::vector<std::vector<std::string>> out;
    std::ifstream in(root / "installer.log", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> args;
      size_t start = 0;
      for (;;) {
        size_t tab = line.find('\t', start);
        args.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
      out.push_back(args);
    }
    return out;
  }

  // What the code left in the system's temporary folder.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(sysTemp)) names.push_back(e.path().filename().string());
    return names;
  }

  Stages record() {
    return [this](double f, std::string label) { stages.emplace_back(f, std::move(label)); };
  }

  // True when the zips of the fake world can be made here (asked once:
  // starting Python is slow).
  static bool zips() {
    static const bool available = testing::zipToolAvailable();
    return available;
  }

  // makeZip, remembered by key for the rest of the test program: each
  // zip is made by Python, which takes a while to start.
  static Error cachedZip(const std::string& key, const fs::path& out, const std::function<Error(const fs::path&)>& make) {
    static std::map<std::string, std::string> made;
    auto it = made.find(key);
    if (it == made.end()) {
      if (Error e = make(out)) return e;
      it = made.emplace(key, slurp(out)).first;
      return {};
    }
    std::ofstream(out, std::ios::binary | std::ios::trunc) << it->second;
    return {};
  }

  fs::path root, sysTemp;
  localtest::ScopedEnv env;
  std::vector<std::pair<double, std::string>> stages;

 private:
  TempDir tmp_ = testfiles::freshTempDir("skid-installer-test-*");
};

}  // namespace skid::local::installtest
