// The child program of the process tests.
//   record FILE ARGS...   writes its working folder and ARGS to FILE, NUL-separated
//   print TEXT CODE       writes TEXT to standard output, exits with CODE
//   hang TEXT             writes TEXT, then sleeps for a minute
//   fds FILE              writes the open descriptors above 2 to FILE, one a
//                         line ("-" for standard output; nothing on Windows)
//   handover, listen      the single-instance modes (instance.cpp)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <vector>

#include "testchild/instance.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#endif

namespace {

// The arguments after the mode as UTF-8 (Windows passes argv in the ANSI
// code page, which loses letters outside it).
std::vector<std::string> utf8ArgsAfterMode(int argc, char** argv) {
#ifdef _WIN32
  (void)argv;
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> out;
  for (int i = 2; wide && i < n && i < argc; ++i) {
    int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string s(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, s.data(), size, nullptr, nullptr);
    out.push_back(std::move(s));
  }
  LocalFree(wide);
  return out;
#else
  return std::vector<std::string>(argv + 2, argv + argc);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // the bytes as given, no CR added
#endif
  std::string mode = argv[1];
  if (mode == "handover" || mode == "listen") return instanceMode(mode, utf8ArgsAfterMode(argc, argv));
  if (mode == "record" && argc >= 3) {
    std::string out = argv[2];
    {
      std::ofstream f(out + ".part", std::ios::binary);
      f << std::filesystem::current_path().string() << '\0';
      for (int i = 3; i < argc; ++i) f << argv[i] << '\0';
    }
    std::filesystem::rename(out + ".part", out);
    return 0;
  }
  if (mode == "print" && argc >= 4) {
    std::fputs(argv[2], stdout);
    return std::atoi(argv[3]);
  }
  if (mode == "fds" && argc >= 3) {
    std::string list;
#ifndef _WIN32
    // Listed before FILE is opened, and without the listing's own
    // descriptor, so that neither counts.
    if (DIR* d = ::opendir("/proc/self/fd")) {
      while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        int fd = std::atoi(e->d_name);
        if (fd > 2 && fd != ::dirfd(d)) list += std::string(e->d_name) + "\n";
      }
      ::closedir(d);
    }
#endif
    if (std::string(argv[2]) == "-") {
      std::fputs(list.c_str(), stdout);
      return 0;
    }
    {
      std::ofstream f(std::string(argv[2]) + ".part", std::ios::binary);
      f << list;
    }
    std::filesystem::rename(std::string(argv[2]) + ".part", argv[2]);
    return 0;
  }
  if (mode == "hang" && argc >= 3) {
    std::fputs(argv[2], stdout);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
  }
  return 2;
}
