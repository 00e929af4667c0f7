// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "local/launch.h"
#include "local/launch_internal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/error_test_support.h"
#include "base/startup_log.h"
#include "local/datadir.h"
#include "local/datadir_internal.h"
#include "local/local_test_support.h"
#include "local/steam_test_support.h"
#include "platform/process.h"

namespace skid::local {
namespace {

using namespace localtest;
using namespace steamtest;
using namespace std::chrono_literals;

// Checks which command a game start turns into, and what then really runs. The table here calls
// gameCommand alone and compares program, arguments and working folder. The fixtures below call
// StartGame with copies of the recorder standing in for the programs it may start: they write
// GameDir to the settings file, start, wait for the recorder's JSON and compare it with what the
// case wants. The GameRunning tests keep a recorder alive under the game's name until a release
// file appears, and ask before and after.
TEST(GameCommand, Table) {
  // Neither folder is created by this test; the wanted commands are built from the text of the two
  // paths.
  const std::string game = fsio::join("games", "Skid"), steam = fsio::join("apps", "Steam");
  const std::string appID = build::steamAppID;
  struct Case {
    const char* name;
    std::string steamRoot;
    std::vector<std::string> args;
    // Program, arguments, working folder. The folder is the game's own for a direct start and
    // empty through Steam.
    Command want;
  } cases[] = {
      {"through Steam", steam, {"--launch-code", "c0de"},
       {fsio::join(steam, "steam.exe"), {"-applaunch", appID, "--launch-code", "c0de"}, ""}},
      {"through Steam without options", steam, {}, {fsio::join(steam, "steam.exe"), {"-applaunch", appID}, ""}},
      {"directly", "", {"--nickname", "Ann Lee"}, {fsio::join(game, "Skid.exe"), {"--nickname", "Ann Lee"}, game}},
      {"directly without options", "", {}, {fsio::join(game, "Skid.exe"), {}, game}},
  };
  for (const auto& c : cases) EXPECT_EQ(gameCommand(game, c.steamRoot, c.args), c.want) << c.name;
}

// What the recorder standing in for Skid.exe or steam.exe saw.
struct Record {
  std::string program;  // the file name it was started as
  std::vector<std::string> args;
  std::string dir;
};

// Polls done every 20 ms until it holds or the limit has passed, and returns which it was. done
// runs at least once, and the clock is looked at only after it said no, so a slow done can overrun
// the limit. The steady clock keeps a change of the system time from shortening the wait.
bool eventually(const std::function<bool()>& done, std::chrono::seconds limit = 20s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Lets a started program report back: the child inherits this process's environment, finds
// SKID_RECORDER_OUT there and writes its record to the path that waitForRecord polls. Record and
// settings both lie under the temporary APPDATA, so tests don't see each other's.
class LaunchTest : public AppDataTest {
 protected:
  void SetUp() override {
    // Has to come first, since it fills in root, which at() joins onto below.
    AppDataTest::SetUp();
    recordFile = fsio::toPath(at("record.json"));
    env.set("SKID_RECORDER_OUT", text(recordFile));
  }

  // The recorder copied to path, as a program.
  static void installRecorder(const fs::path& path) {
    fs::create_directories(path.parent_path());
    // The copy keeps the execute permission of the recorder, without which Linux wouldn't start
    // it.
    fs::copy_file(fs::path(SKID_TEST_RECORDER), path, fs::copy_options::overwrite_existing);
  }

  // The recorder's record once it is whole; read and closed before it is
  // removed, since Windows can't remove an open file.
  std::optional<Record> waitForRecord() {
    std::optional<Record> got;
    eventually([&] {
      // With exceptions turned off, text that isn't whole JSON, an empty text included, comes back
      // as discarded and leads to another try instead of ending the test.
      auto j = nlohmann::json::parse(slurp(recordFile), nullptr, false);
      if (j.is_discarded() || !j.is_object()) return false;
      // The three keys must match those the recorder writes: at() throws on a missing one, even
      // though parsing above doesn't.
      got = Record{j.at("program").get<std::string>(), j.at("args").get<std::vector<std::string>>(),
                   j.at("dir").get<std::string>()};
      return true;
    });
    std::error_code ec;
    // The cases of a table share this one file. A record left behind would be taken for that of
    // the next start.
    if (got) fs::remove(recordFile, ec);
    return got;
  }

  // StartGame with args started the program want describes.
  void expectStarted(const std::string& name, const std::vector<std::string>& args, const Record& want) {
    Error err = StartGame(args);
    // A failed ASSERT leaves only this helper, so the caller's table still goes on to its next
    // case.
    ASSERT_THAT(err, IsOk()) << name;
    auto got = waitForRecord();
    ASSERT_TRUE(got) << name << ": the program never started";
    EXPECT_EQ(got->program, want.program) << name;
    EXPECT_EQ(got->args, want.args) << name;
    // Not compared as text: the recorder reports its own current folder, which the system may
    // spell differently from want, for instance with symbolic links resolved.
    EXPECT_TRUE(sameDir(got->dir, want.dir)) << name << ": started in " << got->dir;
  }

  // StartGame takes only the options, so the game folder reaches it through this file. Call it
  // before each start whose folder differs.
  void setGameDir(const std::string& dir) {
    writeText(fsio::toPath(at("Skid LAN CE/settings.ini")), "GameDir=" + dir + "\n");
  }

  fs::path recordFile;
  RegistryGuard reg;
};

TEST_F(LaunchTest, NotInstalled) {
  const std::string noExe = at("NoExe");
  fs::create_directories(fsio::toPath(noExe));
  // First no GameDir at all, then a folder that exists but holds no Skid.exe; both must give the
  // same message. The order matters, as setGameDir leaves a settings file that nothing here takes
  // away again.
  for (const std::optional<std::string>& setting : {std::optional<std::string>(), std::optional(noExe)}) {
    if (setting) setGameDir(*setting);
    Error err = StartGame({"--nickname", "Ann"});
    ASSERT_TRUE(err);
    EXPECT_EQ(err.text(), "Skid isn't installed; choose its folder first");
  }
}

// Options with spaces, quotes and backslashes, which Windows quoting must
// carry through whole.
const std::vector<std::string> trickyArgs = {"--nickname", "Ann \"Ace\" O'Neil", "a b\\", "\\\"x\\\\\"", "", "--launch-code", "c0de"};

// The same call takes different routes here, depending on where the game folder lies. In a library
// of a Steam that has its steam.exe the start goes through that program with -applaunch; in a
// library of a Steam without it, or outside Steam, Skid.exe is started itself, in its own folder.
TEST_F(LaunchTest, Routes) {
  // Two Steam roots, each owning a game folder in a library of its own; the
  // second has lost its steam.exe. Every program is put in place once: a
  // running program file can't be replaced on Windows.
  auto addSteam = [&](const std::string& name, bool withSteamExe) {
    const fs::path steam = fsio::toPath(at(name));
    const fs::path library = fsio::toPath(at(name + " Library"));
    // The root lists two libraries and the manifest lies only in the second, so the owner of the
    // game has to be found through the list and not by looking under the root alone.
    writeLibraryFolders(steam, {text(steam), text(library)});
    writeManifest(library, "Skid");
    if (withSteamExe) installRecorder(steam / "steam.exe");
    const fs::path game = library / "steamapps" / "common" / "Skid";
    installRecorder(game / "Skid.exe");
    return game;
  };
  const fs::path steamGame = addSteam("Steam", true);
  const fs::path orphanGame = addSteam("Old Steam", false);
  // The two roots are announced in different registry places, one for the user and one for the
  // machine, so that both can be present at once.
  reg.setUserSteam(at("Steam"));
  reg.setSteamPath(platform::RegistryRoot::LocalMachine, R"(SOFTWARE\Valve\Steam)", "InstallPath", at("Old Steam"));

  const fs::path plainGame = fsio::toPath(at("Plain Copy"));
  installRecorder(plainGame / "Skid.exe");

  const std::string appID = build::steamAppID;
  // A start through steam.exe is given no working folder, so the recorder should report the one
  // this test runs in.
  const std::string here = fsio::fromPath(fs::current_path());
  std::vector<std::string> steamTricky = {"-applaunch", appID};
  // Steam's own two arguments come first, then the seven tricky ones unchanged, nine in all. The
  // empty one counts too and must not vanish on the way.
  steamTricky.insert(steamTricky.end(), trickyArgs.begin(), trickyArgs.end());
  struct Case {
    const char* name;
    fs::path gameDir;
    std::vector<std::string> args;
    Record want;
  } cases[] = {
      {"Steam copy through steam.exe", steamGame, {"--launch-code", "c0de"},
       {"steam.exe", {"-applaunch", appID, "--launch-code", "c0de"}, here}},
      {"Steam copy whose Steam lost steam.exe", orphanGame, {"--launch-code", "c0de"},
       {"Skid.exe", {"--launch-code", "c0de"}, text(orphanGame)}},
      {"plain copy", plainGame, {"--nickname", "Ann"}, {"Skid.exe", {"--nickname", "Ann"}, text(plainGame)}},
      {"offline without a nickname", plainGame, {}, {"Skid.exe", {}, text(plainGame)}},
      {"awkward options, directly", plainGame, trickyArgs, {"Skid.exe", trickyArgs, text(plainGame)}},
      {"awkward options, through Steam", steamGame, trickyArgs, {"steam.exe", steamTricky, here}},
  };
  for (const auto& c : cases) {
    setGameDir(text(c.gameDir));
    expectStarted(c.name, c.args, c.want);
  }
}

// A Skid.exe that is there but can't be run must give an error wrapping the cause. The wanted text
// is built from the inner error, because the system's wording differs between platforms.
TEST_F(LaunchTest, NotAProgram) {
  const fs::path game = makeGameDir(fsio::toPath(at("Broken")));  // Skid.exe holds two bytes
#ifndef _WIN32
  writeText(game / "Skid.exe", "no program");  // "MZ" would go to Wine here
#endif
  setGameDir(text(game));
  Error err = StartGame({});
  ASSERT_TRUE(err);
  ASSERT_TRUE(err.unwrap());
  EXPECT_THAT(err, ErrorIs("couldn't start Skid: " + err.unwrap().text()));
}

#ifndef _WIN32
// Linux: stand-in `steam` and Wine programs in a private PATH.
class LinuxLaunchTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    bin = fsio::toPath(at("bin"));
    fs::create_directories(bin);
    // Replaces PATH instead of adding to it, so that a steam or wine installed on the machine
    // isn't picked up. Scripts in these tests therefore name bash and the recorder by full path.
    env.set("PATH", text(bin));
    // A value inherited from the shell running the tests would otherwise choose the Wine program.
    env.set("SKID_WINE", std::nullopt);
  }

  // A Windows program as far as the launcher can tell: it begins with "MZ".
  static fs::path windowsGame(const fs::path& dir) {
    // The length is given because the literal holds zero bytes: from the bare pointer the string
    // would stop after three bytes, at the first zero, instead of taking the eight.
    writeText(dir / "Skid.exe", std::string("MZ\x90\0\3\0\0\0", 8) + "not really a PE image");
    return dir;
  }

  // A Steam root of the Linux client (no steam.exe) that owns a copy.
  fs::path linuxSteamGame() {
    const fs::path steam = fsio::toPath(at("steam-root"));
    // This root is its own library: the manifest lies directly in it and no library list is
    // written, unlike in Routes.
    writeManifest(steam, "Skid");
    reg.setUserSteam(text(steam));
    return windowsGame(steam / "steamapps" / "common" / "Skid");
  }

  // front, then back.
  static std::vector<std::string> with(std::vector<std::string> front, const std::vector<std::string>& back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
  }

  fs::path bin;
  const std::string appID = build::steamAppID;
  // Where a program starts that is given no working folder.
  const std::string here = fsio::fromPath(fs::current_path());
  // FlatpakAndSnapSteam searches the log for the second word, so a change here must be made there
  // too.
  const std::vector<std::string> code = {"--launch-code", "c0de"};
};

TEST_F(LinuxLaunchTest, SteamAndWineStandIns) {
  installRecorder(bin / "steam");
  installRecorder(bin / "wine");
  // Named differently from the wine on the PATH, so that the record tells them apart: it says
  // wine64 only if SKID_WINE was followed.
  const fs::path otherWine = fsio::toPath(at("wine-9/bin/wine64"));
  installRecorder(otherWine);

  const fs::path steamGame = linuxSteamGame();
  // A Windows Steam under Wine keeps steam.exe in its root.
  const fs::path winSteam = fsio::toPath(at("Wine Steam"));
  writeManifest(winSteam, "Skid");
  writeText(winSteam / "steam.exe", "MZ");
  reg.setSteamPath(platform::RegistryRoot::LocalMachine, R"(SOFTWARE\Valve\Steam)", "InstallPath", text(winSteam));
  const fs::path winSteamGame = windowsGame(winSteam / "steamapps" / "common" / "Skid");

  const fs::path plainGame = windowsGame(fsio::toPath(at("Plain Copy")));
  // A native port or a wrapper script keeps its name and starts directly.
  const fs::path scriptGame = fsio::toPath(at("Script Copy"));
  // The recorder takes its program name from argv[0]. Passing the script's own path with -a makes
  // that Skid.exe; a plain exec would record the recorder's file name. The quoted "$@" keeps an
  // option with spaces in one piece.
  writeText(scriptGame / "Skid.exe", "#!/bin/bash\nexec -a \"$0\" '" + std::string(SKID_TEST_RECORDER) + "' \"$@\"\n");
  // Added to the permissions already there, because bash must still be able to read the script.
  fs::permissions(scriptGame / "Skid.exe", fs::perms::owner_exec, fs::perm_options::add);

  struct Case {
    const char* name;
    fs::path gameDir;
    std::optional<std::string> skidWine;
    bool steamOnPath;
    std::vector<std::string> args;
    Record want;
  } cases[] = {
      {"Linux Steam copy through steam on the PATH", steamGame, {}, true, code,
       {"steam", with({"-applaunch", appID}, code), here}},
      {"Linux Steam copy without a Steam client, through Wine", steamGame, {}, false, code,
       {"wine", with({text(steamGame / "Skid.exe")}, code), text(steamGame)}},
      {"Windows Steam's steam.exe through Wine", winSteamGame, {}, true, code,
       {"wine", with({text(winSteam / "steam.exe"), "-applaunch", appID}, code), here}},
      {"plain Windows copy through Wine", plainGame, {}, true, trickyArgs,
       {"wine", with({text(plainGame / "Skid.exe")}, trickyArgs), text(plainGame)}},
      {"plain copy through the Wine SKID_WINE names", plainGame, text(otherWine), true, {"--nickname", "Ann"},
       {"wine64", {text(plainGame / "Skid.exe"), "--nickname", "Ann"}, text(plainGame)}},
      {"SKID_WINE as a name on the PATH", plainGame, "wine", true, {},
       {"wine", {text(plainGame / "Skid.exe")}, text(plainGame)}},
      {"a script Skid.exe directly", scriptGame, {}, true, {"--nickname", "Ann"},
       {"Skid.exe", {"--nickname", "Ann"}, text(scriptGame)}},
  };
  // A folder with wine but no steam, for the case that runs without a Steam client.
  installRecorder(fsio::toPath(at("no-steam-bin/wine")));
  for (const auto& c : cases) {
    // Set in each round, also when the case has no value, so that the choice of one case doesn't
    // carry over to the next.
    env.set("SKID_WINE", c.skidWine);
    env.set("PATH", c.steamOnPath ? text(bin) : at("no-steam-bin"));
    setGameDir(text(c.gameDir));
    expectStarted(c.name, c.args, c.want);
  }
}

// Steam's Flatpak and Snap in the home, each owning a copy: the way each
// takes the request, and the log naming it. Stand-ins for flatpak, xdg-open,
// steam and Wine record how they were started.
TEST_F(LinuxLaunchTest, FlatpakAndSnapSteam) {
  const fs::path home = fsio::toPath(at("home"));
  // No registry entry names the two packaged roots below, so they have to be found from the home
  // folder.
  env.set("HOME", text(home));
  auto packagedGame = [&](const std::string& rel) {
    const fs::path root = home / rel;
    writeManifest(root, "Skid");
    return windowsGame(root / "steamapps" / "common" / "Skid");
  };
  const fs::path flatpakGame = packagedGame(".var/app/com.valvesoftware.Steam/.local/share/Steam");
  const fs::path snapGame = packagedGame("snap/steam/common/.local/share/Steam");
  const fs::path nativeGame = linuxSteamGame();
  // Each PATH holds the programs named.
  auto pathWith = [&](const std::string& name, std::initializer_list<const char*> programs) {
    const fs::path dir = fsio::toPath(at("bin-" + name));
    for (const char* program : programs) installRecorder(dir / program);
    return text(dir);
  };
  const std::string every = pathWith("every", {"flatpak", "xdg-open", "steam", "wine"});
  // Each shorter list takes a choice away: without flatpak the Flatpak copy falls back to the
  // Steam URL, and without xdg-open the Snap copy falls back to starting Skid.exe through Wine.
  const std::string opener = pathWith("opener", {"xdg-open", "wine"});
  const std::string wineOnly = pathWith("wine", {"wine"});
  const std::string logDir = at("log");
  // An empty result means that no log was opened, and the cases would have nothing to read.
  ASSERT_FALSE(startup_log::open(logDir).empty());
  // Runs on each way out of the test, a failed ASSERT included, and before the fixture removes the
  // temporary folder the log lies in.
  struct CloseLog {
    ~CloseLog() { startup_log::open(""); }  // no folder: no log
  } closeLog;

  struct Case {
    const char* name;
    fs::path gameDir;
    std::string path;
    std::vector<std::string> args;
    // In a Steam URL the options follow the app ID after "//", joined by spaces and
    // percent-encoded: --launch-code c0de becomes //--launch-code%20c0de. The empty one of
    // trickyArgs shows as two %20 in a row. Without options the "//" is left out as well.
    Record want;
    // The route, the program and its fixed arguments, but none of the game's options, since these
    // can carry the launch code.
    std::string logged;
  } cases[] = {
      {"Flatpak copy through flatpak run", flatpakGame, every, code,
       {"flatpak", with({"run", "com.valvesoftware.Steam", "-applaunch", appID}, code), here},
       "starting Skid through Steam's Flatpak: " + every + "/flatpak run com.valvesoftware.Steam -applaunch " + appID},
      {"Flatpak copy without flatpak, through the Steam URL", flatpakGame, opener, code,
       {"xdg-open", {"steam://rungameid/" + appID + "//--launch-code%20c0de"}, here},
       "starting Skid through Steam's Flatpak: " + opener + "/xdg-open steam://rungameid/" + appID +
           " (no flatpak program here)"},
      {"Snap copy through the Steam URL, even beside flatpak and steam", snapGame, every, code,
       {"xdg-open", {"steam://rungameid/" + appID + "//--launch-code%20c0de"}, here},
       "starting Skid through Steam's Snap: " + every + "/xdg-open steam://rungameid/" + appID},
      {"Snap copy without options", snapGame, opener, {}, {"xdg-open", {"steam://rungameid/" + appID}, here},
       "starting Skid through Steam's Snap: " + opener + "/xdg-open steam://rungameid/" + appID},
      {"awkward options in the URL", snapGame, opener, trickyArgs,
       {"xdg-open",
        {"steam://rungameid/" + appID +
         "//--nickname%20Ann%20%22Ace%22%20O%27Neil%20a%20b%5C%20%5C%22x%5C%5C%22%20%20--launch-code%20c0de"},
        here},
       "starting Skid through Steam's Snap: " + opener + "/xdg-open steam://rungameid/" + appID},
      {"Snap copy without an opener starts directly", snapGame, wineOnly, code,
       {"wine", with({text(snapGame / "Skid.exe")}, code), text(snapGame)},
       "starting Skid directly, as no Steam client is here: " + text(snapGame / "Skid.exe")},
      {"the native copy still through steam", nativeGame, every, code,
       {"steam", with({"-applaunch", appID}, code), here},
       "starting Skid through the native Steam: " + every + "/steam -applaunch " + appID},
  };
  for (const auto& c : cases) {
    env.set("PATH", c.path);
    setGameDir(text(c.gameDir));
    expectStarted(c.name, c.args, c.want);
    const std::string log = slurp(fsio::toPath(logDir) / startup_log::kFileName);
    // Finds the start of the newest line, so that a line from an earlier case can't satisfy the
    // check. The search begins before the final newline: in "a\nbc\n", five characters long, it
    // starts at index 3 and stops at the newline at 1. With a single line nothing is found and the
    // whole log is searched.
    const std::size_t lastLine = log.rfind('\n', log.size() - 2);
    EXPECT_NE(log.find(c.logged, lastLine == std::string::npos ? 0 : lastLine), std::string::npos)
        << c.name << "\nlog: " << log;
    // Looks through the whole log and not just its last line, so a code written by another message
    // shows too.
    EXPECT_EQ(log.find("c0de"), std::string::npos) << c.name << ": the launch code reached the log";
  }
}

// The private PATH folder stays empty here, so no start can succeed. The message depends on
// whether a Steam owns the copy and whether SKID_WINE is set; a SKID_WINE that leads nowhere is
// quoted as it was given, be it a path or a bare name.
TEST_F(LinuxLaunchTest, MissingSteamOrWineSaysWhatToInstall) {
  const fs::path steamGame = linuxSteamGame();
  const fs::path plainGame = windowsGame(fsio::toPath(at("Plain Copy")));
  const std::string missing = at("nowhere/wine");
  struct Case {
    const char* name;
    fs::path gameDir;
    std::optional<std::string> skidWine;
    std::string want;
  } cases[] = {
      {"a Windows copy without Wine", plainGame, {},
       "couldn't start Skid: Skid.exe is a Windows program and Wine isn't installed; install Wine, or set SKID_WINE to the Wine program"},
      {"a Steam copy without Steam or Wine", steamGame, {},
       "couldn't start Skid: neither Steam nor Wine is installed; install Steam, or Wine to start Skid without it"},
      {"SKID_WINE naming nothing", plainGame, missing,
       "couldn't start Skid: SKID_WINE names \"" + missing + "\", which isn't a program; set it to the Wine program, or unset it to use wine"},
      {"SKID_WINE naming nothing on the PATH", plainGame, "wine-staging",
       "couldn't start Skid: SKID_WINE names \"wine-staging\", which isn't a program; set it to the Wine program, or unset it to use wine"},
  };
  for (const auto& c : cases) {
    env.set("SKID_WINE", c.skidWine);
    setGameDir(text(c.gameDir));
    EXPECT_EQ(StartGame({"--nickname", "Ann"}).text(), c.want) << c.name;
  }
  EXPECT_FALSE(fs::exists(recordFile)) << "nothing started";
}

// Under Wine and Proton the process's executable is Wine's loader; its
// argv[0] is the path Wine was given, or, when a Windows program (Proton's
// steam.exe, cmd, start) started the game, a Windows path ("Z:\...\Skid.exe").
TEST_F(LaunchTest, GameRunningSeesTheGameUnderWine) {
  // Both are Windows paths seen on Linux: the file name must be cut off at a backslash, as there
  // is no "/" in them, and SKID.EXE must match whatever its case.
  for (const std::string arg0 : {R"(Z:\home\ann\Games\Skid\Skid.exe)", R"(C:\Program Files\Skid\SKID.EXE)"}) {
    const fs::path release = fsio::toPath(at("release"));
    std::error_code ec;
    // The file left by the round before would let the new child end at once.
    fs::remove(release, ec);
    // Writes the release file even when an ASSERT fails, so that the child doesn't run on to its
    // limit of a minute.
    struct Release {
      fs::path file;
      ~Release() { writeText(file, ""); }
    } releaseOnExit{release};
    const fs::path loader = fsio::toPath(at("wine-loader.sh"));
    // exec puts the recorder in place of the shell, leaving one process whose executable is the
    // recorder and whose argv[0] is arg0.
    writeText(loader, "#!/bin/bash\nexec -a '" + arg0 + "' '" + std::string(SKID_TEST_RECORDER) + "'\n");
    fs::permissions(loader, fs::perms::owner_exec, fs::perm_options::add);
    env.set("SKID_RECORDER_HOLD", text(release));
    EXPECT_TRUE(eventually([] { return !GameRunning(); }));

    ASSERT_FALSE(platform::startDetached(loader, {}, {}));
    // The recorder writes its record before it starts to hold, so once the record is here the
    // process is up and waiting. Asking GameRunning sooner could come too early.
    ASSERT_TRUE(waitForRecord()) << arg0 << " never started";
    EXPECT_TRUE(GameRunning()) << arg0;
    writeText(release, "");
    EXPECT_TRUE(eventually([] { return !GameRunning(); })) << arg0 << " still running after it ended";
  }
}
#endif

// The folder is never set as GameDir, and the name is in capitals: a process counts as the game by
// its file name, whatever the case.
TEST_F(LaunchTest, GameRunningWhileSKIDEXERuns) {
  const fs::path release = fsio::toPath(at("release"));
  struct Release {
    fs::path file;
    ~Release() { writeText(file, ""); }  // the child never outlives the test
  } releaseOnExit{release};

  const fs::path exe = fsio::toPath(at("Elsewhere/SKID.EXE"));
  installRecorder(exe);
  // Has to be set before the start, since the child gets the environment as it is then.
  env.set("SKID_RECORDER_HOLD", text(release));
  // Other tests' short-lived Skid.exe may still be around for a moment.
  EXPECT_TRUE(eventually([] { return !GameRunning(); }));

  ASSERT_FALSE(platform::startDetached(exe, {}, {}));
  ASSERT_TRUE(waitForRecord()) << "SKID.EXE never started";
  EXPECT_TRUE(GameRunning());

  // The recorder looks for this file every 20 ms, so it ends well within the 20 seconds allowed
  // below.
  writeText(release, "");
  EXPECT_TRUE(eventually([] { return !GameRunning(); })) << "still running after it ended";
}

}  // namespace
}  // namespace skid::local
