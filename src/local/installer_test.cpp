// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "local/datadir.h"
#include "local/installer_internal.h"
#include "local/installer_test_support.h"
#include "local/verify.h"
#include "base/error_test_support.h"

namespace skid::local {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using installtest::fakeInstaller;
using installtest::slurp;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Parsing one line.

TEST(ParseInstallLine, Table) {
  struct Case {
    std::string line;
    InstallLine want;
  } cases[] = {
      {"progress 0.5 Copying game files", {"Copying game files", "", true, 0.5}},
      {"progress 0.5", {"", "", true, 0.5}},
      {"progress 0.5 ", {"", "", true, 0.5}},
      {"progress 1 two  spaces ", {"two  spaces ", "", true, 1}},
      {"progress 0.25 label\r", {"label", "", true, 0.25}},
      {"progress 0.25 label\r\r\r", {"label", "", true, 0.25}},
      {"progress 0.25\r", {"", "", true, 0.25}},
      {"progress -0.5 below", {"below", "", true, -0.5}},
      {"progress 1.5 above", {"above", "", true, 1.5}},
      {"progress +.5 plus", {"plus", "", true, 0.5}},
      {"progress 5. trailing dot", {"trailing dot", "", true, 5}},
      {"progress 1e-1 exponent", {"exponent", "", true, 0.1}},
      {"progress 1E2", {"", "", true, 100}},
      {"progress 0x1p-2 hex", {"hex", "", true, 0.25}},
      {"progress 1e-400 underflow", {"underflow", "", true, 0}},
      {"progress Inf x", {"x", "", true, INFINITY}},
      {"progress -infinity x", {"x", "", true, -INFINITY}},
      {"progress half words", {}},
      {"progress", {}},
      {"progress ", {}},
      {"progress  0.5 two spaces before", {}},
      {"progress 0,5 comma", {}},
      {"progress 0.5x", {}},
      {"progress 1e", {}},
      {"progress 1e400 overflow", {}},
      {"progress 0x1 hex without exponent", {}},
      {"progress 1_000", {}},
      {"progress -nan", {}},
      {"progress ++1", {}},
      {"progress\t0.5 tab", {}},
      {"PROGRESS 0.5 capitals", {}},
      {"Progress 0.5", {}},
      {"progressive 0.5", {}},
      {"error something broke", {"", "something broke", true, 0}},
      {"error  two spaces", {"", " two spaces", true, 0}},
      {"error message\r\r", {"", "message", true, 0}},
      {"error", {"", "", true, 0}},
      {"error ", {"", "", true, 0}},
      {"error\r", {"", "", true, 0}},
      {"ERROR loud", {}},
      {"errors are", {}},
      {"", {}},
      {"\r", {}},
      {"hello world", {}},
      {"\x00\xff binary"s, {}},
      {"error \xff\xfe bytes\x00kept"s, {"", "\xff\xfe bytes\x00kept"s, true, 0}},
  };
  for (const auto& c : cases) {
    InstallLine got = parseInstallLine(c.line);
    EXPECT_EQ(got.counts, c.want.counts) << c.line;
    EXPECT_EQ(got.label, c.want.label) << c.line;
    EXPECT_EQ(got.message, c.want.message) << c.line;
    EXPECT_EQ(got.fraction, c.want.fraction) << c.line;
  }
  EXPECT_TRUE(std::isnan(parseInstallLine("progress NaN x").fraction));
  EXPECT_TRUE(parseInstallLine("progress nan x").counts);
}

// ---------------------------------------------------------------------------
// Running the installer.

class RunInstaller : public installtest::InstallerWorld {
 protected:
  Error install(const Context& ctx = Context()) {
    return runInstaller(ctx, {fakeInstaller(), {disc(), fsio::fromPath(root / "target")}}, record());
  }
};

TEST_F(RunInstaller, InstallsFromADiscFolderReportingEveryStep) {
  Error err = install();
  ASSERT_THAT(err, IsOk());
  EXPECT_EQ(SkidVersion(fsio::fromPath(root / "target")), "1.0");
  ASSERT_GT(stages.size(), 100u) << "one report per copied file, forwarded without throttling";
  EXPECT_EQ(stages.back().first, 1.0);
  EXPECT_TRUE(stages.back().second.starts_with("Copying ")) << stages.back().second;
  EXPECT_EQ(runs(), (std::vector<std::vector<std::string>>{{disc(), fsio::fromPath(root / "target")}}))
      << "the arguments arrive unchanged";
}

TEST_F(RunInstaller, OutcomeTable) {
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, std::string>> env;
    std::string want;  // the error's whole text; empty: success
  } cases[] = {
      {"an error line with exit status 0", {{"SKID_FAKE_INSTALLER_ERROR", "the disc is scratched"}, {"SKID_FAKE_INSTALLER_EXIT", "0"}},
       "the disc is scratched"},
      {"an error line with exit status 1", {{"SKID_FAKE_INSTALLER_ERROR", "no room left"}}, "no room left"},
      {"the last error line wins", {{"SKID_FAKE_INSTALLER_ERROR", "first|second|third"}, {"SKID_FAKE_INSTALLER_EXIT", "0"}},
       "third"},
      {"exit status 2 without a line", {{"SKID_FAKE_INSTALLER_EXIT", "2"}}, "installing the game files failed"},
      {"exit status 255", {{"SKID_FAKE_INSTALLER_EXIT", "255"}}, "installing the game files failed"},
      {"junk before good work", {{"SKID_FAKE_INSTALLER_JUNK", "1"}}, ""},
      {"junk then exit 3", {{"SKID_FAKE_INSTALLER_JUNK", "1"}, {"SKID_FAKE_INSTALLER_EXIT", "3"}},
       "installing the game files failed"},
      {"a 100 KiB line, then good work", {{"SKID_FAKE_INSTALLER_LONG_LINE", "102400"}}, ""},
      {"a 100 KiB line, then an error line and exit 0: reading stopped at the long line",
       {{"SKID_FAKE_INSTALLER_LONG_LINE", "102400"}, {"SKID_FAKE_INSTALLER_ERROR", "unseen"}, {"SKID_FAKE_INSTALLER_EXIT", "0"}},
       ""},
      {"a 100 KiB line, then exit 3", {{"SKID_FAKE_INSTALLER_LONG_LINE", "102400"}, {"SKID_FAKE_INSTALLER_EXIT", "3"}},
       "installing the game files failed"},
      {"an error line after a 100 KiB line is not seen; the exit status still counts",
       {{"SKID_FAKE_INSTALLER_LONG_LINE", "102400"}, {"SKID_FAKE_INSTALLER_ERROR", "unseen"}},
       "installing the game files failed"},
      {"an error line before a 100 KiB line counts",
       {{"SKID_FAKE_INSTALLER_PRINT", "error seen early"}, {"SKID_FAKE_INSTALLER_LONG_LINE", "102400"},
        {"SKID_FAKE_INSTALLER_EXIT", "0"}},
       "seen early"},
      {"the last line lacks its newline",
       {{"SKID_FAKE_INSTALLER_TAIL", "error the last line\r"}, {"SKID_FAKE_INSTALLER_EXIT", "0"}}, "the last line"},
      {"a last line without newline is ignored when it doesn't count",
       {{"SKID_FAKE_INSTALLER_TAIL", "errorless"}, {"SKID_FAKE_INSTALLER_EXIT", "0"}}, ""},
      {"a 100 KiB line and 16 MiB after it are drained",
       {{"SKID_FAKE_INSTALLER_LONG_LINE", "102400"}, {"SKID_FAKE_INSTALLER_FLOOD", "16777216"}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    localtest::ScopedEnv caseEnv;
    for (const auto& [k, v] : c.env) caseEnv.set(k, v);
    stages.clear();
    // A hang fails the case instead of the whole run.
    auto [ctx, cancel] = WithTimeout(Context(), 60s);
    Error err = install(ctx);
    cancel();
    EXPECT_FALSE(isDeadline(err)) << "the installer hung";
    if (c.want.empty()) {
      EXPECT_THAT(err, IsOk());
    } else {
      EXPECT_THAT(err, ErrorIs(c.want));
    }
    for (const auto& [f, label] : stages) EXPECT_LT(label.size(), 1000u) << "the long line never reaches the callback";
    fs::remove_all(root / "target");
  }
}

TEST_F(RunInstaller, JunkNeverCountsButGoodLinesAmongItDo) {
  env.set("SKID_FAKE_INSTALLER_JUNK", "1");
  env.set("SKID_FAKE_INSTALLER_EXIT", "0");
  ASSERT_FALSE(install());
  std::vector<std::pair<double, std::string>> want{
      {0, ""},  // "error\r\n": an empty message is passed on as fraction 0, empty label
      {0.25, "carriage returns"},
      {0.35, "nul\0in the label"s},
      {0.4, "\xe2\x9c\x93 utf-8 and \xc3 broken utf-8"},
      {0.1, "Starting"},
  };
  EXPECT_EQ(stages, want);
}

TEST_F(RunInstaller, LinesUpTo64KiBCount) {
  for (size_t n : {maxInstallLine, maxInstallLine + 1}) {
    SCOPED_TRACE(n);
    localtest::ScopedEnv caseEnv;
    caseEnv.set("SKID_FAKE_INSTALLER_LONG_LINE", std::to_string(n));
    caseEnv.set("SKID_FAKE_INSTALLER_EXIT", "0");
    stages.clear();
    ASSERT_FALSE(install());
    bool sawLong = !stages.empty() && stages.front().first == 0.5 && stages.front().second.size() == n - 13;
    EXPECT_EQ(sawLong, n == maxInstallLine);
    // After an over-long line nothing more is taken, "Starting" included.
    EXPECT_EQ(stages.size(), n == maxInstallLine ? 2u : 0u);
  }
}

TEST_F(RunInstaller, AMissingProgramIsTheStartError) {
  Error err = runInstaller(Context(), {fsio::fromPath(root / "no-such-installer.exe"), {}}, record());
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs(::testing::HasSubstr("no-such-installer.exe")));
  EXPECT_TRUE(stages.empty());
}

TEST_F(RunInstaller, CancellingKillsTheInstallerPromptly) {
  env.set("SKID_FAKE_INSTALLER_STALL", "1");
  auto [ctx, cancel] = WithCancel(Context());
  auto started = std::chrono::steady_clock::now();
  Error err = runInstaller(ctx, {fakeInstaller(), {disc(), fsio::fromPath(root / "target")}},
                           [&, cancel = cancel](double f, std::string label) {
                             stages.emplace_back(f, label);
                             cancel();  // the installer has started and waits
                           });
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs(ErrCanceled));
  EXPECT_EQ(stages, (std::vector<std::pair<double, std::string>>{{0.1, "Waiting for the disc"}}));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST_F(RunInstaller, TheDeadlineKillsTheInstaller) {
  env.set("SKID_FAKE_INSTALLER_STALL", "1");
  auto [ctx, cancel] = WithTimeout(Context(), 500ms);
  auto started = std::chrono::steady_clock::now();
  Error err = install(ctx);
  cancel();
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs(ErrDeadlineExceeded));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

// ---------------------------------------------------------------------------
// Unpacking the installer from the Windows Patch zip.

class WithInstallerTest : public installtest::InstallerWorld {
 protected:
  std::string zip(const std::vector<testing::ZipItem>& extra = {}, bool withInstaller = true) {
    std::string path = fsio::fromPath(root / "patch.zip");
    fs::remove(path);
    std::string key = withInstaller ? "installer" : "no installer";
    for (const auto& i : extra) key += "|" + i.name + "=" + i.data;
    Error err = cachedZip(key, path, [&](const fs::path& out) {
      if (withInstaller) return testing::makePatchZip(out, fakeInstaller(), "1.3.0", extra);
      auto items = testing::patchItems("1.3.0");
      items.insert(items.end(), extra.begin(), extra.end());
      return testing::makeZip(out, items);
    });
    EXPECT_THAT(err, IsOk());
    return path;
  }
};

TEST_F(WithInstallerTest, UnpacksRunsAndRemovesTheInstaller) {
  if (!zips()) GTEST_SKIP() << "no zip tool";
  std::string seen;
  Error mine = newError("the function's own error");
  Error err = WithInstaller(zip(), [&](const std::string& installer) {
    seen = installer;
    fs::path p = fsio::toPath(installer);
    EXPECT_EQ(p.filename(), "skid-install.exe");
    EXPECT_TRUE(p.parent_path().filename().string().starts_with("skid-install-")) << installer;
    EXPECT_TRUE(fs::equivalent(p.parent_path().parent_path(), sysTemp)) << "in the system's temporary folder";
    EXPECT_EQ(slurp(p), slurp(fakeInstaller()));
#ifndef _WIN32
    EXPECT_NE(fs::status(p).permissions() & fs::perms::owner_exec, fs::perms::none) << "made executable";
#endif
    Error run = installFromDisc(Context(), installer, disc(), fsio::fromPath(root / "target"), record());
    EXPECT_THAT(run, IsOk());
    return mine;
  });
  EXPECT_EQ(err, mine) << "the function's error comes back as it is";
  EXPECT_FALSE(seen.empty());
  EXPECT_FALSE(fs::exists(fsio::toPath(seen)));
  EXPECT_TRUE(leftovers().empty());
  EXPECT_EQ(SkidVersion(fsio::fromPath(root / "target")), "1.0");
}

TEST_F(WithInstallerTest, TheLastTopLevelInstallerInAnyLetterCase) {
  if (!zips()) GTEST_SKIP() << "no zip tool";
  std::string path = zip({{"SKID-Install.EXE", "the last one"}, {"patches/skid-install.exe", "not top level"}});
  std::string content;
  Error err = WithInstaller(path, [&](const std::string& installer) {
    content = slurp(fsio::toPath(installer));
    return Error();
  });
  ASSERT_THAT(err, IsOk());
  EXPECT_EQ(content, "the last one");
}

TEST_F(WithInstallerTest, Failures) {
  fs::create_directories(root / "a-folder");
  std::ofstream(root / "not-a-zip.zip") << "PK? no";
  struct Case {
    std::string what, zipPath, wantPrefix;
  } cases[] = {
      {"no such zip", fsio::fromPath(root / "missing.zip"), "couldn't open the Windows Patch download: "},
      {"not a zip", fsio::fromPath(root / "not-a-zip.zip"), "couldn't open the Windows Patch download: "},
      {"a folder", fsio::fromPath(root / "a-folder"), "couldn't open the Windows Patch download: "},
      {"no installer", "", "this Windows Patch release has no game installer (skid-install.exe)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.zipPath.empty()) {
      if (!zips()) continue;  // needs a zip made by the zip tool
      c.zipPath = zip({}, false);
    }
    bool called = false;
    Error err = WithInstaller(c.zipPath, [&](const std::string&) {
      called = true;
      return Error();
    });
    ASSERT_TRUE(err);
    EXPECT_THAT(err, ErrorIs(::testing::StartsWith(c.wantPrefix)));
    EXPECT_FALSE(called);
    EXPECT_TRUE(leftovers().empty());
  }
  if (!zips()) GTEST_SKIP() << "no zip tool for the rest";
  // Only below the top level: no installer either.
  std::string nested = zip({{"patches/skid-install.exe", "x"}, {"bin\\skid-install.exe", "y"}}, false);
  Error err = WithInstaller(nested, [](const std::string&) { return Error(); });
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs("this Windows Patch release has no game installer (skid-install.exe)"));
}

TEST_F(WithInstallerTest, ADamagedInstallerEntryFailsAndLeavesNoFolder) {
  if (!zips()) GTEST_SKIP() << "no zip tool";
  std::string path = zip({}, true);
  // Flip one byte inside the stored data of the last entry's content: the
  // CRC-32 check of the zip reader catches it while unpacking.
  std::string bytes = slurp(path);
  size_t at = bytes.find("skid-install.exe");
  ASSERT_NE(at, std::string::npos);
  bytes[at + 16 + 4000] ^= 0x55;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  bool called = false;
  Error err = WithInstaller(path, [&](const std::string&) {
    called = true;
    return Error();
  });
  EXPECT_TRUE(err);
  EXPECT_FALSE(called);
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(WithInstallerTest, CancellingDuringTheRunLeavesNoFolder) {
  if (!zips()) GTEST_SKIP() << "no zip tool";
  env.set("SKID_FAKE_INSTALLER_STALL", "1");
  std::string patch = zip(), d = disc();
  auto [ctx, cancel] = WithCancel(Context());
  std::atomic<bool> running{false};
  // Another thread cancels, as the page's Cancel does, once the installer runs.
  std::thread canceller([&, cancel = cancel] {
    while (!running) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(100ms);
    cancel();
  });
  auto started = std::chrono::steady_clock::now();
  Error err = InstallGameFiles(ctx, patch, d, fsio::fromPath(root / "target"), [&](double f, std::string label) {
    stages.emplace_back(f, label);
    running = true;
  });
  running = true;
  canceller.join();
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs(ErrCanceled));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_TRUE(leftovers().empty());
  EXPECT_EQ(stages, (std::vector<std::pair<double, std::string>>{{0.1, "Waiting for the disc"}}));
}

// ---------------------------------------------------------------------------
// Installing from a disc.

TEST_F(WithInstallerTest, InstallsFromADiscFolderOrImage) {
  if (!zips()) GTEST_SKIP() << "no zip tool";
  std::string image = fsio::fromPath(root / "Skid.iso");
  ASSERT_FALSE(testing::makeFakeDiscImage(image));
  for (const std::string& source : {disc(), image}) {
    SCOPED_TRACE(source);
    std::string target = fsio::fromPath(root / "new game");
    Error err = InstallGameFiles(Context(), zip(), source, target, record());
    ASSERT_THAT(err, IsOk());
    EXPECT_EQ(SkidVersion(target), "1.0");
    EXPECT_TRUE(fs::exists(fsio::toPath(target) / "english.txt"));
    EXPECT_FALSE(fs::exists(fsio::toPath(target) / "autorun.inf")) << "only the game's files";
    EXPECT_TRUE(leftovers().empty());
    fs::remove_all(fsio::toPath(target));
  }
}

TEST_F(WithInstallerTest, TheDiscsOwnFolderIsRefusedBeforeUnpacking) {
  std::string d = disc();
  fs::create_directories(root / "links");
  std::string spellings[] = {d, d + "/.", fsio::fromPath(root / "links" / ".." / "disc")};
  for (const auto& target : spellings) {
    SCOPED_TRACE(target);
    // The zip doesn't exist: were it opened first, its error would come back.
    Error err = InstallGameFiles(Context(), fsio::fromPath(root / "missing.zip"), d, target, record());
    ASSERT_TRUE(err);
    EXPECT_THAT(err, ErrorIs("choose an empty folder for the game, not the disc"));
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(leftovers().empty());
  }
  // A target that doesn't exist yet is not the disc.
  Error err = InstallGameFiles(Context(), fsio::fromPath(root / "missing.zip"), d, fsio::fromPath(root / "new"), record());
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs(::testing::StartsWith("couldn't open the Windows Patch download: ")));
}

TEST_F(RunInstaller, ADiscWithoutTheGameFailsWithTheInstallersMessage) {
  fs::create_directories(root / "empty-disc");
  Error err = installFromDisc(Context(), fakeInstaller(), fsio::fromPath(root / "empty-disc"),
                              fsio::fromPath(root / "target"), record());
  ASSERT_TRUE(err);
  EXPECT_THAT(err, ErrorIs(::testing::StartsWith("there are no Skid files on the disc at ")));
}

}  // namespace
}  // namespace skid::local
