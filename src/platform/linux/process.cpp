// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Processes on Linux: the running check reads /proc; children are started
// with posix_spawn so that nothing runs between fork and exec in a process
// that has other threads, Windows programs through Wine (programs.h).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <mutex>
#include <thread>

#include "base/fold.h"
#include "base/ignore.h"
#include "platform/linux/programs.h"
#include "platform/process.h"

extern char** environ;

namespace skid::platform {
namespace {

std::string baseName(std::string_view path) {
  auto slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Names a process goes by: its executable file and its argv[0]. The latter
// also finds a Windows program run by Wine or Proton ("C:\...\Skid.exe").
// comm is the last resort only: the kernel cuts it to 15 characters.
std::vector<std::string> processNames(const std::string& dir) {
  std::vector<std::string> names;
  char buf[4096];
  ssize_t n = ::readlink((dir + "/exe").c_str(), buf, sizeof buf - 1);
  if (n > 0) {
    std::string exe(buf, static_cast<size_t>(n));
    if (exe.ends_with(" (deleted)")) exe.resize(exe.size() - 10);
    names.push_back(baseName(exe));
  }
  std::ifstream cmdline(dir + "/cmdline", std::ios::binary);
  std::string arg0;
  if (std::getline(cmdline, arg0, '\0') && !arg0.empty()) names.push_back(baseName(arg0));
  if (names.empty()) {
    std::ifstream comm(dir + "/comm");
    std::string c;
    if (std::getline(comm, c)) names.push_back(c);
  }
  return names;
}

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // A clean signal state: the launcher's blocked or ignored signals
    // (SIGPIPE, say) must not leak into the child.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  void setFlags(short extra) { posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extra); }
  void nullFd(int fd, int mode) { posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", mode, 0); }
  // The last action: the child keeps only 0, 1 and 2. Sockets and files
  // that the launcher's libraries open without close-on-exec (the page's
  // bridge and event streams, say) must not live on in the game.
  void closeTheRest() { posix_spawn_file_actions_addclosefrom_np(&actions, 3); }
};

std::vector<char*> argvOf(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

bool processRunning(const std::string& exeName) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (dirent* d = ::readdir(proc)) {
    if (d->d_name[0] < '0' || d->d_name[0] > '9') continue;
    for (const auto& name : processNames(std::string("/proc/") + d->d_name))
      if (equalFold(name, exeName)) found = true;
    if (found) break;
  }
  ::closedir(proc);
  return found;
}

Error startDetached(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::filesystem::path& workDir) {
  SpawnSetup s;
  // A session of its own: the program survives the launcher and its terminal.
  s.setFlags(POSIX_SPAWN_SETSID);
  s.nullFd(0, O_RDONLY);
  s.nullFd(1, O_WRONLY);
  s.nullFd(2, O_WRONLY);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&s.actions, workDir.c_str());
  s.closeTheRest();
  auto run = invocationFor(program, args);
  if (!run) return run.error();
  const std::string& prog = run->program;
  auto argv = argvOf(prog, run->args);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, prog.c_str(), &s.actions, &s.attr, argv.data(), environ);
  if (rc != 0) return systemError("fork/exec", prog, rc);
  // Nobody waits for the program; reap it when it ends so it leaves no zombie.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return {};
}

namespace {

class LinuxPipedChild : public PipedChild {
 public:
  LinuxPipedChild(pid_t pid, int fd) : state_(std::make_shared<State>()), fd_(fd) { state_->pid = pid; }

  void bind(const Context& ctx) {
    std::weak_ptr<State> weak = state_;
    stop_ = ctx.onDone([weak] {
      if (auto s = weak.lock()) s->kill();
    });
  }

  ~LinuxPipedChild() override {
    stop_();
    // Dropped without waiting: the child must not outlive its owner.
    if (!state_->reaped) {
      state_->kill();
      ignore(wait(), "reaping a dropped child");
    }
    ::close(fd_);
  }

  Result<size_t> read(char* buffer, size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) return failure(systemError("read", "child output", errno));
    }
  }

  Result<int> wait() override {
    std::lock_guard waitLock(waitMu_);
    if (state_->reaped) return state_->status;
    // Wait without reaping first, so that a kill from the Context can never
    // hit a recycled process id.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(state_->pid), &info, WEXITED | WNOWAIT) != 0)
      if (errno != EINTR) return failure(systemError("wait", "child", errno));
    std::lock_guard lock(state_->mu);
    int st = 0;
    while (::waitpid(state_->pid, &st, 0) < 0)
      if (errno != EINTR) return failure(systemError("wait", "child", errno));
    state_->reaped = true;
    state_->status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
    return state_->status;
  }

 private:
  struct State {
    std::mutex mu;
    pid_t pid = 0;
    bool reaped = false;
    int status = 0;
    void kill() {
      std::lock_guard lock(mu);
      // The child leads its own process group; its helpers die with it.
      if (!reaped) ::kill(-pid, SIGKILL);
    }
  };
  std::shared_ptr<State> state_;
  std::mutex waitMu_;
  int fd_;
  StopFunc stop_ = [] { return true; };
};

}  // namespace

Result<std::unique_ptr<PipedChild>> PipedChild::start(const std::filesystem::path& program,
                                                      const std::vector<std::string>& args, const Context& ctx) {
  if (auto err = ctx.err()) return failure(err);
  auto run = invocationFor(program, args);
  if (!run) return failure(run.error());
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return failure(systemError("pipe", "", errno));
  SpawnSetup s;
  s.setFlags(POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&s.attr, 0);
  s.nullFd(0, O_RDONLY);
  posix_spawn_file_actions_adddup2(&s.actions, fds[1], 1);
  s.nullFd(2, O_WRONLY);
  s.closeTheRest();
  const std::string& prog = run->program;
  auto argv = argvOf(prog, run->args);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, prog.c_str(), &s.actions, &s.attr, argv.data(), environ);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return failure(systemError("fork/exec", prog, rc));
  }
  auto child = std::make_unique<LinuxPipedChild>(pid, fds[0]);
  child->bind(ctx);
  return std::unique_ptr<PipedChild>(std::move(child));
}

}  // namespace skid::platform
