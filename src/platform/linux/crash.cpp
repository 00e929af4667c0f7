// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace skid::platform {

namespace {

// Filled before the handler is installed; the handler only reads them.
char logFile[4096];
char noteFile[4096];
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// A stack of its own, so that a stack overflow can still be reported.
alignas(16) char altStack[64 * 1024];

void put(int fd, const char* text) {
  size_t n = std::strlen(text);
  while (n > 0) {
    ssize_t w = ::write(fd, text, n);
    if (w <= 0) return;
    text += w;
    n -= static_cast<size_t>(w);
  }
}

// A decimal number without the C library's formatting (not signal-safe).
void putNumber(int fd, long value) {
  char digits[24];
  char* p = digits + sizeof digits;
  *--p = '\0';
  bool negative = value < 0;
  unsigned long v = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) *--p = '-';
  put(fd, p);
}

const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
  }
  return "signal";
}

void onFatalSignal(int sig, siginfo_t*, void*) {
  int fd = ::open(logFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    put(fd, "the launcher stopped unexpectedly: ");
    put(fd, signalName(sig));
    put(fd, " (signal ");
    putNumber(fd, sig);
    put(fd, "), backtrace:\n");
    void* frames[64];
    int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, fd);
    ::close(fd);
  }
  int note = ::open(noteFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (note >= 0) {
    put(note, logFile);
    put(note, "\n");
    ::close(note);
  }
  // The default action ends the process as the signal would have.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

bool copyTo(char (&dest)[4096], const std::string& text) {
  if (text.size() >= sizeof dest) return false;
  std::memcpy(dest, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

void installCrashHandler(const std::string& dataDir, const std::string& logPath) {
  if (logPath.empty() || !copyTo(logFile, logPath) || !copyTo(noteFile, dataDir + "/" + kCrashNote)) return;
  // The first call loads the unwinder, which must not happen in the handler.
  void* warm[1];
  backtrace(warm, 1);
  stack_t ss{};
  ss.ss_sp = altStack;
  ss.ss_size = sizeof altStack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa{};
  sa.sa_sigaction = onFatalSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : fatalSignals) sigaction(sig, &sa, nullptr);
}

void crashNow() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  std::abort();
}

}  // namespace skid::platform
