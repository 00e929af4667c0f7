// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Processes on Windows: the Toolhelp snapshot for the running check,
// CreateProcessW for children.
#include <windows.h>
#include <tlhelp32.h>

#include <mutex>
#include <vector>

#include "platform/process.h"
#include "platform/win32/util.h"
#include "base/ignore.h"

namespace skid::platform {
namespace {

// One argument as the C runtime and CommandLineToArgvW split it again:
// quoted when it holds white space or a quote or is empty; backslashes are
// doubled only where they precede a quote (an inner one or the closing one).
void appendQuoted(std::wstring& cmd, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    cmd += arg;
    return;
  }
  cmd += L'"';
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < arg.size() && arg[i] == L'\\') {
      ++backslashes;
      ++i;
    }
    if (i == arg.size()) {
      cmd.append(backslashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      cmd.append(backslashes * 2 + 1, L'\\');
      cmd += L'"';
    } else {
      cmd.append(backslashes, L'\\');
      cmd += arg[i];
    }
  }
  cmd += L'"';
}

std::wstring commandLine(const std::filesystem::path& program, const std::vector<std::string>& args) {
  std::wstring cmd;
  appendQuoted(cmd, program.wstring());
  for (const auto& a : args) {
    cmd += L' ';
    appendQuoted(cmd, win::widen(a));
  }
  return cmd;
}

}  // namespace

bool processRunning(const std::string& exeName) {
  win::Handle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snap) return false;
  std::wstring want = win::widen(exeName);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL ok = Process32FirstW(snap.get(), &entry); ok; ok = Process32NextW(snap.get(), &entry)) {
    if (CompareStringOrdinal(entry.szExeFile, -1, want.c_str(), -1, TRUE) == CSTR_EQUAL) return true;
  }
  return false;
}

Error startDetached(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::filesystem::path& workDir) {
  std::wstring app = program.wstring();
  std::wstring cmd = commandLine(program, args);
  std::wstring dir = workDir.wstring();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // The program named as the application too, so nothing on the search path
  // can stand in for it.
  if (!CreateProcessW(app.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.empty() ? nullptr : dir.c_str(),
                      &si, &pi))
    return win::lastError("CreateProcess", program.string());
  // The launcher keeps no hold on the program; releasing it is the last
  // step, and its failure is the result.
  const bool threadReleased = CloseHandle(pi.hThread);
  Error threadError = threadReleased ? Error() : win::lastError("CloseHandle", program.string());
  if (!CloseHandle(pi.hProcess)) return win::lastError("CloseHandle", program.string());
  return threadError;
}

namespace {

class WindowsPipedChild : public PipedChild {
 public:
  WindowsPipedChild(HANDLE process, HANDLE output) : state_(std::make_shared<State>()), output_(output) {
    state_->process.reset(process);
  }

  void bind(const Context& ctx) {
    std::weak_ptr<State> weak = state_;
    stop_ = ctx.onDone([weak] {
      if (auto s = weak.lock()) s->kill();
    });
  }

  ~WindowsPipedChild() override {
    stop_();
    if (!state_->waited) {
      state_->kill();
      ignore(wait(), "reaping a dropped child");
    }
  }

  Result<size_t> read(char* buffer, size_t size) override {
    DWORD got = 0;
    if (ReadFile(output_.get(), buffer, static_cast<DWORD>(std::min<size_t>(size, 1 << 20)), &got, nullptr))
      return static_cast<size_t>(got);
    DWORD err = GetLastError();
    if (err == ERROR_BROKEN_PIPE) return size_t{0};  // the child's end is closed
    return failure(win::winError("ReadFile", "child output", err));
  }

  Result<int> wait() override {
    if (WaitForSingleObject(state_->process.get(), INFINITE) != WAIT_OBJECT_0)
      return failure(win::lastError("WaitForSingleObject", "child"));
    DWORD code = 0;
    if (!GetExitCodeProcess(state_->process.get(), &code)) return failure(win::lastError("GetExitCodeProcess", "child"));
    std::lock_guard lock(state_->mu);
    state_->waited = true;
    return static_cast<int>(code);
  }

 private:
  struct State {
    std::mutex mu;
    win::Handle process;  // open until the child object goes, so never a recycled id
    bool waited = false;
    void kill() {
      std::lock_guard lock(mu);
      if (!waited) TerminateProcess(process.get(), 1);
    }
  };
  std::shared_ptr<State> state_;
  win::Handle output_;
  StopFunc stop_ = [] { return true; };
};

}  // namespace

Result<std::unique_ptr<PipedChild>> PipedChild::start(const std::filesystem::path& program,
                                                      const std::vector<std::string>& args, const Context& ctx) {
  if (auto err = ctx.err()) return failure(err);
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return failure(win::lastError("CreatePipe"));
  win::Handle out(readEnd), childOut(writeEnd);
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  win::Handle null(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr));
  if (!null) return failure(win::lastError("CreateFile", "NUL"));
  if (!SetHandleInformation(childOut.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
    return failure(win::lastError("SetHandleInformation"));

  // Only these two handles go to the child, whatever other threads have
  // made inheritable at the same time.
  HANDLE inherited[2] = {childOut.get(), null.get()};
  SIZE_T attrSize = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &attrSize);
  std::vector<char> attrBuf(attrSize);
  auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrBuf.data());
  if (!InitializeProcThreadAttributeList(attrs, 1, 0, &attrSize)) return failure(win::lastError("InitializeProcThreadAttributeList"));
  UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr, nullptr);

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = null.get();
  si.StartupInfo.hStdOutput = childOut.get();
  si.StartupInfo.hStdError = null.get();
  si.lpAttributeList = attrs;
  std::wstring app = program.wstring();
  std::wstring cmd = commandLine(program, args);
  PROCESS_INFORMATION pi{};
  BOOL ok = CreateProcessW(app.c_str(), cmd.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT, nullptr,
                           nullptr, &si.StartupInfo, &pi);
  DWORD err = GetLastError();
  DeleteProcThreadAttributeList(attrs);
  if (!ok) return failure(win::winError("CreateProcess", program.string(), err));
  CloseHandle(pi.hThread);
  // childOut closes here: the child's copy is then the only writer, so its
  // end (or its death) ends our reads.
  auto child = std::make_unique<WindowsPipedChild>(pi.hProcess, out.release());
  child->bind(ctx);
  return std::unique_ptr<PipedChild>(std::move(child));
}

}  // namespace skid::platform
