// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The world of the fault-injection tests: the fault child (testing/
// fault_child) runs one file operation of the launcher in a process of its
// own; a test stops it at a named step and kills it there (SIGKILL of its
// process group), or fills the disk under it, and then looks at what it left.
//
// A full or read-only disk needs a file system of its own: the child runs in
// an unprivileged user and mount namespace ("unshare -Urm") on a small tmpfs
// seeded from a real folder, whose content is copied back out when the child
// ends. Where namespaces can't be made, those tests skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/fsio.h"
#include "base/hash.h"
#include "base/tempdir.h"
#include "local/local_test_support.h"
#include "platform/process.h"

namespace skid::local::faulttest {

namespace fs = std::filesystem;

// The file helpers every fault test reads and seeds its folders with.
using localtest::slurp;
using localtest::writeText;

inline std::string faultChild() { return SKID_FAULT_CHILD; }

// What one run of the fault child did.
struct ChildRun {
  std::vector<std::string> steps;  // every step reached, in order
  std::string stoppedAt;           // the step it was killed at, if any
  std::string result;              // "ok", "error …", or empty when killed
  std::string output;              // all of it, for failure messages
  int status = -1;                 // exit status; 128 + 9 when killed
  bool sandboxFailed = false;      // the namespace or the tmpfs couldn't be made
};

struct ChildSpec {
  std::vector<std::string> args;  // the operation and its arguments
  std::string stopAt;             // kill it at the stopCount-th step starting with this
  int stopCount = 1;
  std::string fillAt;  // fill the disk at the first step starting with this ("start": at once)
  std::string fillFile;
  std::map<std::string, std::string> env;  // more variables for the child
};

// A tmpfs for one run: mounted on `mount` (an empty folder), seeded with
// the content of `seed`, `size` bytes ("256k"), read-only when asked; its
// content ends up in `out` when the child is done.
struct Sandbox {
  fs::path mount, seed, out;
  std::string size = "1m";
  bool readOnly = false;
};

inline std::string unshareProgram() {
  for (const char* p : {"/usr/bin/unshare", "/bin/unshare"})
    if (fs::exists(p)) return p;
  return {};
}

inline ChildRun runChild(const ChildSpec& spec, const std::optional<Sandbox>& box = std::nullopt) {
  localtest::ScopedEnv env;
  env.set("SKID_STOP_AT", spec.stopAt.empty() ? std::nullopt : std::optional<std::string>(spec.stopAt));
  env.set("SKID_STOP_COUNT", std::to_string(spec.stopCount));
  env.set("SKID_FILL_AT", spec.fillAt.empty() ? std::nullopt : std::optional<std::string>(spec.fillAt));
  env.set("SKID_FILL_FILE", spec.fillFile);
  for (const auto& [k, v] : spec.env) env.set(k.c_str(), v);

  std::string program = faultChild();
  std::vector<std::string> args = spec.args;
  if (box) {
    // Errors of the shell and the mounts go to the output too; 97 marks a
    // sandbox that couldn't be set up.
    static const char* script = R"(exec 2>&1
mnt=$1 seed=$2 out=$3 size=$4 mode=$5; shift 5
mount -t tmpfs -o size="$size" tmpfs "$mnt" || { echo sandbox-failed; exit 97; }
cp -a "$seed"/. "$mnt"/ || { echo sandbox-failed; exit 97; }
if [ "$mode" = ro ]; then mount -o remount,bind,ro "$mnt" || { echo sandbox-failed; exit 97; }; fi
"$@"
rc=$?
cp -a "$mnt"/. "$out"/
exit $rc
)";
    std::vector<std::string> wrapped = {"-Urm", "--", "sh", "-c", script, "sh",
                                        box->mount.string(), box->seed.string(), box->out.string(), box->size,
                                        box->readOnly ? "ro" : "rw", program};
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    program = unshareProgram();
    args = std::move(wrapped);
  }

  ChildRun run;
  auto [ctx, kill] = WithCancel(Context());
  auto child = platform::PipedChild::start(program, args, ctx);
  if (!child) {
    run.output = child.error().text();
    run.sandboxFailed = box.has_value();
    return run;
  }
  std::string pending;
  char buffer[4096];
  for (;;) {
    auto n = (*child)->read(buffer, sizeof buffer);
    if (!n || *n == 0) break;
    run.output.append(buffer, *n);
    pending.append(buffer, *n);
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
      std::string line = pending.substr(0, nl);
      if (line.starts_with("step ")) run.steps.push_back(line.substr(5));
      if (line.starts_with("result ")) run.result = line.substr(7);
      if (line == "sandbox-failed") run.sandboxFailed = true;
      if (line.starts_with("stopped ")) {
        run.stoppedAt = line.substr(8);
        kill();  // the whole process group, as the system would end the launcher
      }
    }
  }
  auto status = (*child)->wait();
  run.status = status ? *status : -1;
  if (run.status == 97) run.sandboxFailed = true;
  return run;
}

// True when a child can get a tmpfs of its own here; asked once.
inline bool sandboxAvailable(std::string* why) {
  static std::optional<std::string> reason;
  if (!reason) {
    reason = "";
    if (unshareProgram().empty()) {
      reason = "the unshare program (util-linux) isn't installed";
    } else {
      auto dir = TempDir::make("", "skid-sandbox-probe-*");
      ChildRun r;
      if (dir) {
        fs::path p = dir->path();
        for (const char* sub : {"mnt", "seed", "out"}) fs::create_directories(p / sub);
        r = runChild({{"settings-save", (p / "mnt" / "settings.ini").string()}},
                     Sandbox{p / "mnt", p / "seed", p / "out", "64k"});
      }
      if (!dir || r.sandboxFailed || r.result != "ok")
        reason = "an unprivileged user and mount namespace with a tmpfs (unshare -Urm) can't be made here "
                 "(exit status " + std::to_string(r.status) + "): " + r.output;
    }
  }
  if (why) *why = *reason;
  return reason->empty();
}

// A file's content as tree() shows it: "#<size>:<sha256 prefix>" when it is long.
inline std::string summary(std::string text) {
  if (text.size() > 64) text = "#" + std::to_string(text.size()) + ":" + sha256Hex(text).substr(0, 12);
  return text;
}

// Every file and folder under dir: "name/" for folders (with an empty
// value), "name" → summary(content) for files.
inline std::map<std::string, std::string> tree(const fs::path& dir) {
  std::map<std::string, std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(e.path(), dir).generic_string();
    if (e.is_directory()) {
      out[rel + "/"] = "";
      continue;
    }
    auto content = fsio::readFile(e.path().string());
    out[rel] = content ? summary(*content) : "<unreadable>";
  }
  return out;
}

inline std::string show(const std::map<std::string, std::string>& t) {
  std::string s;
  for (const auto& [k, v] : t) s += "  " + k + (k.ends_with('/') ? "" : "=" + v) + "\n";
  return s;
}

}  // namespace skid::local::faulttest
