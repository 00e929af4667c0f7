// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The fake game installer: a stand-in for "skid-install.exe" that speaks the
// installer's command lines and output protocol for real. Tests, the
// orchestration and the demo pack it into a Windows Patch zip
// (testing/patch_zip.h) and the launcher runs it like the real one.
//
// Command lines (arguments after the program):
//   DISC TARGET                     copies the disc's game files into TARGET
//   --update GAME [SOURCE]          SOURCE an unpacked 1.2 update folder (it
//                                   holds Skid.exe, cache/gamedata.pak and
//                                   cache/gamedata.sig): copies those three
//                                   into GAME. SOURCE a disc, or none: the
//                                   installer has no 1.2 data at hand unless
//                                   SKID_FAKE_INSTALLER_BUNDLED names an
//                                   update folder; without it, it fails
//                                   ("error ..."), as an installer that needs
//                                   the hosted update does.
//   --repair GAME DISC FILE...      copies each FILE ("/" separators,
//                                   relative to the game folder) from the disc
//
// A disc is a folder, or a zip file standing in for a disc image (any name,
// "Skid.iso" say), with the game's files under "game/" (testing/patch_zip.h
// writes both).
//
// Output: "progress FRACTION LABEL" per file, "error MESSAGE" on failure
// (then exit status 1). The environment makes it misbehave, in this order:
//   SKID_FAKE_INSTALLER_LOG=FILE     appends the arguments, tab-separated, one
//                                    line per run (before anything else)
//   SKID_FAKE_INSTALLER_FAULT_ON=M   the faults below apply only to runs of
//                                    these modes (comma-separated: install,
//                                    update, update-folder, repair); default all
//   SKID_FAKE_INSTALLER_PRINT=TEXT   prints TEXT and a newline as it is
//   SKID_FAKE_INSTALLER_JUNK=1       prints junk: binary bytes, NULs, CR/LF
//                                    mixes, upper-case keywords, bad numbers
//   SKID_FAKE_INSTALLER_LONG_LINE=N  prints a line of N bytes ("progress 0.5 xxx…")
//   SKID_FAKE_INSTALLER_FLOOD=N      then N more bytes of short progress lines
//   SKID_FAKE_INSTALLER_ERROR=MSG    prints "error MSG" and exits (status 1,
//                                    or SKID_FAKE_INSTALLER_EXIT); "A|B"
//                                    prints two error lines, A then B
//   SKID_FAKE_INSTALLER_EXIT=N       exits with N without doing the work
//   SKID_FAKE_INSTALLER_TAIL=TEXT    with ERROR or EXIT: TEXT printed last,
//                                    without a newline
//   SKID_FAKE_INSTALLER_STALL=1      prints one progress line and waits until killed
// Portable C++ only: the same source builds for Linux and Windows.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/zip.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace fs = std::filesystem;
using namespace std::literals;

namespace {

const char* const updateFiles[] = {"Skid.exe", "cache/gamedata.pak", "cache/gamedata.sig"};

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void out(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void progress(double fraction, const std::string& label) {
  char number[32];
  std::snprintf(number, sizeof number, "%.4f", fraction);
  out(std::string("progress ") + number + " " + label + "\n");
}

[[noreturn]] void fail(const std::string& message) {
  out("error " + message + "\n");
  std::exit(1);
}

// Copies over an existing file. The Windows build's copy_file refuses to
// overwrite ("File exists") even when told to, so the old file goes first.
void replaceWithCopy(const fs::path& from, const fs::path& to, std::error_code& ec) {
  fs::remove(to, ec);
  ec.clear();
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

// A disc: a folder, or a zip standing in for an image.
class Disc {
 public:
  explicit Disc(const fs::path& where) : where_(where) {
    std::error_code ec;
    if (fs::is_directory(where, ec)) return;
    auto zip = skid::ZipArchive::open(where);
    if (!zip) fail("can't read the disc at " + where.string() + ": " + zip.error().text());
    zip_.emplace(std::move(*zip));
  }

  // The game's files, relative to the game folder with "/" separators.
  std::vector<std::string> files() const {
    std::vector<std::string> list;
    if (zip_) {
      for (const auto& e : zip_->entries())
        if (!e.isDir() && e.name.starts_with("game/")) list.push_back(e.name.substr(5));
      return list;
    }
    std::error_code ec;
    fs::path game = where_ / "game";
    for (fs::recursive_directory_iterator it(game, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file()) list.push_back(it->path().lexically_relative(game).generic_string());
    return list;
  }

  bool has(const std::string& file) const {
    if (zip_) {
      for (const auto& e : zip_->entries())
        if (e.name == "game/" + file) return true;
      return false;
    }
    std::error_code ec;
    return fs::is_regular_file(where_ / "game" / fs::path(file), ec);
  }

  void copy(const std::string& file, const fs::path& to) const {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    if (!zip_) {
      replaceWithCopy(where_ / "game" / fs::path(file), to, ec);
      if (ec) fail("couldn't copy " + file + ": " + ec.message());
      return;
    }
    for (const auto& e : zip_->entries()) {
      if (e.name != "game/" + file) continue;
      auto r = zip_->openEntry(e);
      if (!r) fail("couldn't read " + file + " from the disc: " + r.error().text());
      std::ofstream o(to, std::ios::binary | std::ios::trunc);
      char buf[64 * 1024];
      for (;;) {
        auto n = (*r)->read(buf, sizeof buf);
        if (!n) fail("couldn't read " + file + " from the disc: " + n.error().text());
        if (*n == 0) break;
        o.write(buf, static_cast<std::streamsize>(*n));
      }
      if (!o) fail("couldn't write " + to.string());
      return;
    }
    fail("the disc has no " + file);
  }

 private:
  fs::path where_;
  std::optional<skid::ZipArchive> zip_;
};

bool isUpdateFolder(const fs::path& dir) {
  std::error_code ec;
  for (const char* f : updateFiles)
    if (!fs::is_regular_file(dir / fs::path(f), ec)) return false;
  return true;
}

void applyUpdate(const fs::path& from, const fs::path& game) {
  int i = 0;
  for (const char* f : updateFiles) {
    fs::path to = game / fs::path(f);
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    replaceWithCopy(from / fs::path(f), to, ec);
    if (ec) fail(std::string("couldn't update ") + f + ": " + ec.message());
    progress(++i / 3.0, std::string("Updating ") + f);
  }
}

void needGame(const fs::path& game) {
  std::error_code ec;
  if (!fs::is_regular_file(game / "Skid.exe", ec)) fail("there is no Skid.exe in " + game.string());
}

void misbehave(const std::string& mode) {
  std::string faultOn = env("SKID_FAKE_INSTALLER_FAULT_ON");
  if (!faultOn.empty() && ("," + faultOn + ",").find("," + mode + ",") == std::string::npos) return;

  if (std::string text = env("SKID_FAKE_INSTALLER_PRINT"); !text.empty()) out(text + "\n");
  if (env("SKID_FAKE_INSTALLER_JUNK") == "1") {
    out("\x00\x01\x02\xff\xfe binary\x00 bytes\n"sv);
    out("PROGRESS 0.1 upper-case keyword\n");
    out("progress half a fraction\n");
    out("progress\n");
    out("progressive 0.2 not the keyword\n");
    out("error\r\n");  // an empty message: fraction 0, empty label
    out("\r\r\n\n\r\n");
    out("progress 0.25 carriage returns\r\r\n");
    out("just some text\rwith a lone carriage return\n");
    out("progress\t0.3 a tab is not a space\n");
    out("progress 0.35 nul\x00in the label\n"sv);
    out("progress 0.4 \xe2\x9c\x93 utf-8 and \xc3 broken utf-8\n");
  }
  if (std::string n = env("SKID_FAKE_INSTALLER_LONG_LINE"); !n.empty()) {
    std::string line = "progress 0.5 ";
    line.resize(std::max<size_t>(line.size(), std::stoull(n)), 'x');
    out(line + "\n");
  }
  if (std::string n = env("SKID_FAKE_INSTALLER_FLOOD"); !n.empty()) {
    std::string block;
    while (block.size() < 64 * 1024) block += "progress 0.6 flooding\n";
    for (unsigned long long sent = 0, want = std::stoull(n); sent < want; sent += block.size()) out(block);
  }
  std::string exitText = env("SKID_FAKE_INSTALLER_EXIT");
  auto exitNow = [](int status) {
    out(env("SKID_FAKE_INSTALLER_TAIL"));
    std::exit(status);
  };
  if (std::string msg = env("SKID_FAKE_INSTALLER_ERROR"); !msg.empty()) {
    progress(0.1, "Starting");
    for (size_t start = 0;;) {
      size_t bar = msg.find('|', start);
      out("error " + msg.substr(start, bar - start) + "\n");
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    exitNow(exitText.empty() ? 1 : std::atoi(exitText.c_str()));
  }
  if (!exitText.empty()) {
    progress(0.1, "Starting");
    exitNow(std::atoi(exitText.c_str()));
  }
  if (env("SKID_FAKE_INSTALLER_STALL") == "1") {
    progress(0.1, "Waiting for the disc");
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // the bytes as written, "\n" not turned into "\r\n"
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  if (std::string log = env("SKID_FAKE_INSTALLER_LOG"); !log.empty()) {
    std::ofstream l(log, std::ios::app | std::ios::binary);
    for (size_t i = 0; i < args.size(); ++i) l << (i ? "\t" : "") << args[i];
    l << "\n";
  }

  if (args.size() >= 2 && args[0] == "--update") {
    fs::path game = args[1];
    std::optional<fs::path> source;
    if (args.size() >= 3) source = fs::path(args[2]);
    bool folder = source && isUpdateFolder(*source);
    misbehave(folder ? "update-folder" : "update");
    needGame(game);
    if (folder) {
      applyUpdate(*source, game);
      return 0;
    }
    std::string bundled = env("SKID_FAKE_INSTALLER_BUNDLED");
    if (bundled.empty() || !isUpdateFolder(bundled)) fail("this installer can't update Skid to 1.2 without the update");
    applyUpdate(bundled, game);
    return 0;
  }

  if (args.size() >= 3 && args[0] == "--repair") {
    misbehave("repair");
    fs::path game = args[1];
    Disc disc(args[2]);
    std::vector<std::string> files(args.begin() + 3, args.end());
    for (size_t i = 0; i < files.size(); ++i) {
      if (!disc.has(files[i])) fail("the disc has no " + files[i]);
      disc.copy(files[i], game / fs::path(files[i]));
      progress(static_cast<double>(i + 1) / static_cast<double>(files.size()), "Repairing " + files[i]);
    }
    return 0;
  }

  if (args.size() == 2 && !args[0].starts_with("--")) {
    misbehave("install");
    Disc disc(args[0]);
    fs::path target = args[1];
    auto files = disc.files();
    if (!disc.has("Skid.exe")) fail("there are no Skid files on the disc at " + args[0]);
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) fail("couldn't make " + target.string() + ": " + ec.message());
    for (size_t i = 0; i < files.size(); ++i) {
      disc.copy(files[i], target / fs::path(files[i]));
      progress(static_cast<double>(i + 1) / static_cast<double>(files.size()), "Copying " + files[i]);
    }
    return 0;
  }

  fail("usage: skid-install DISC TARGET | --update GAME [SOURCE] | --repair GAME DISC FILE...");
}
