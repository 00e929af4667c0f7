// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The operating-system layer. Everything here has one implementation per
// platform (linux/, win32/); nothing outside src/platform and src/shell
// looks at the OS directly. What src/base needs of the system lies beneath
// it, in os/ (os.h), which includes nothing else of the tree.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"

namespace skid::platform {

// Identity of a file-system object: the same object gives the same value
// however its path is spelled (volume serial + file index on Windows,
// st_dev + st_ino elsewhere).
struct FileID {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileID&) const = default;
};
// Follows links. An error when the path can't be examined.
Result<FileID> fileIdentity(const std::filesystem::path& path);

// Creates an empty file that must not exist yet (owner-only and executable
// where files carry modes). Whatever is in its place, a link included, makes
// it fail instead of being followed or overwritten.
Error createNewFile(const std::filesystem::path& path);

// An environment variable's value as UTF-8 (Windows keeps the environment
// in UTF-16; its narrow form would lose letters outside the code page);
// empty when unset.
std::string getEnv(const char* name);

// The per-user configuration folder (%AppData% on Windows, $XDG_CONFIG_HOME
// or ~/.config elsewhere); empty when there is none.
std::string userConfigDir();

// This program's arguments after its path, as UTF-8. On Windows they are
// read from the process's own command line, since argv is in the ANSI code
// page and loses letters outside it (a folder name in a launch link).
std::vector<std::string> programArgs(int argc, char** argv);

// Standard output for a window program. On Windows the launcher has no
// console of its own (it starts from links and the Start menu), yet
// `--browser` prints its address first: to the handles it inherited (a
// pipe from a test or a script) or, failing those, to the console of the
// program that started it. Nothing to do elsewhere.
void useInheritedOutput();

// Called first in main. On Windows, libraries the program loads by name
// come from the system's and the program's folders only, never from the
// current folder or PATH, where anyone may have put a library of that
// name; and a system older than the launcher's floor (Windows 10) gets an
// error to show, as the launcher's own message rather than the loader's.
// Nothing to do elsewhere.
Error prepareProcess();

}  // namespace skid::platform

// ---------------------------------------------------------------------------
// Registry. Reads use the 64-bit view; string values are taken as stored
// (plain or expandable, variables not expanded). Where there is no registry
// (Linux) the system one answers Steam's values from Steam's Linux folders.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace skid::platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

class Registry {
 public:
  virtual ~Registry() = default;
  // The string value, or nothing when the key or value is missing or of another type.
  virtual std::optional<std::string> readString(RegistryRoot root, const std::string& keyPath,
                                                const std::string& valueName) const = 0;
  // The names of the key's sub-keys in the registry's order; nothing when
  // the key can't be opened.
  virtual std::optional<std::vector<std::string>> subKeys(RegistryRoot root,
                                                          const std::string& keyPath) const = 0;
};

// The registry in use: the system's, unless a test put its own in place.
const Registry& registry();
// Replaces the registry for the life of the returned guard (tests only).
class ScopedRegistry {
 public:
  explicit ScopedRegistry(std::shared_ptr<const Registry> fake);
  ~ScopedRegistry();
  ScopedRegistry(const ScopedRegistry&) = delete;
  ScopedRegistry& operator=(const ScopedRegistry&) = delete;

 private:
  std::shared_ptr<const Registry> previous_;
};

// ---------------------------------------------------------------------------
// Credential store: one generic secret per target name (Credential Manager
// on Windows, the Secret Service keyring elsewhere). Never a plain file.

// Replaces any earlier secret of the same target. The error's text is the
// platform's own.
Error writeCredential(const std::string& target, const std::string& userName, const std::string& secret);
// Nothing when there is no such secret or the store can't be read.
std::optional<std::string> readCredential(const std::string& target);
// Missing secrets are not an error; the result is ignored by callers.
void deleteCredential(const std::string& target);
// The store's name as messages give it: "Credential Manager" on Windows,
// "the keyring" elsewhere.
std::string credentialStoreName();

// ---------------------------------------------------------------------------
// Processes.

// True when a process runs whose executable file name equals exeName
// without regard to letter case; false when the list can't be read.
bool processRunning(const std::string& exeName);

// Starts a program that outlives the launcher: arguments passed unchanged
// (Windows quoting applied where the OS needs it), working folder set, no
// waiting. The error says why the program couldn't start.
//
// Here and in PipedChild::start, Linux runs a Windows program (its file
// begins with "MZ") through Wine: the program "SKID_WINE" names, else `wine`
// on the PATH, given the program's full path and then the arguments. When
// there is no Wine the error is a WineMissing.
Error startDetached(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::filesystem::path& workDir);

// A Windows program had to run through Wine and none was found.
struct WineMissing : ErrorNode {
  std::string program;  // the Windows program's file name
  std::string text() const override {
    return program + " is a Windows program and Wine isn't installed; install Wine, or set SKID_WINE to the Wine program";
  }
};

// The system's own Steam client, which takes "-applaunch" requests when a
// Steam root holds no steam.exe: `steam` on the PATH on Linux. Empty on
// Windows, where steam.exe is the client, and where none is installed.
std::string steamClient();

// Which Steam keeps a root, and so how it takes a request to start a game:
// a native client (steam.exe, or `steam` on Linux), the Flatpak from
// Flathub, or the Snap.
enum class SteamKind { native, flatpak, snap };

struct SteamPlace {
  std::string dir;
  SteamKind kind = SteamKind::native;
  bool operator==(const SteamPlace&) const = default;
};

// The roots of Steam's desktop packages in the user's home, in this order:
// the Flatpak's (~/.var/app/com.valvesoftware.Steam/.local/share/Steam, then
// .../data/Steam of older installs), the Snap's
// (~/snap/steam/common/.local/share/Steam); each only when it holds a
// steamapps folder. None on Windows, where the registry names every root.
std::vector<SteamPlace> packagedSteamRoots();

// `flatpak` on the PATH; empty when there is none, and on Windows.
std::string flatpakProgram();

// The desktop's opener of addresses (`xdg-open` on the PATH), which hands a
// steam: URL to whichever Steam the desktop has; empty when there is none,
// and on Windows.
std::string urlOpener();

// Whether the launcher updates itself by running a release's installer. The
// release feed carries only the Windows launcher; elsewhere the system's
// package manager updates it.
#ifdef _WIN32
inline constexpr bool launcherSelfUpdates = true;
#else
inline constexpr bool launcherSelfUpdates = false;
#endif

}  // namespace skid::platform

#include "base/context.h"

namespace skid::platform {

// A child whose standard output is piped to the launcher; standard input and
// error go to the null device; it inherits the working folder and the
// environment. It is killed when its context ends.
class PipedChild {
 public:
  static Result<std::unique_ptr<PipedChild>> start(const std::filesystem::path& program,
                                                   const std::vector<std::string>& args,
                                                   const Context& ctx);
  virtual ~PipedChild() = default;
  // Reads what the child wrote; 0 at the end of its output.
  virtual Result<size_t> read(char* buffer, size_t size) = 0;
  // Waits for the child to end; its exit status (a killed child gives a non-zero status).
  virtual Result<int> wait() = 0;
};

// ---------------------------------------------------------------------------
// Single instance: the first launcher listens on a local channel named after
// an identifier (per user); a second start hands its arguments over.

using SecondStart = std::function<void(std::vector<std::string> args, std::string workDir)>;

class InstanceListener {
 public:
  virtual ~InstanceListener() = default;
};

// Delivers args and workDir to the instance listening under id. True when a
// running instance took them; false when none could be reached.
bool handOver(const std::string& id, const std::vector<std::string>& args, const std::string& workDir);
// Starts listening under id; onSecondStart runs on a thread of the listener.
// On Windows a listener also owns the mutex "Local\<id>" while it lives:
// the installer waits on it before replacing the launcher's files.
Result<std::unique_ptr<InstanceListener>> listenForSecondStarts(const std::string& id, SecondStart onSecondStart);

}  // namespace skid::platform
