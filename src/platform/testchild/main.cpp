// The child program of the process tests.
//   record FILE ARGS...   writes its working folder and ARGS to FILE, NUL-separated
//   print TEXT CODE       writes TEXT to standard output, exits with CODE
//   hang TEXT             writes TEXT, then sleeps for a minute
//   fds FILE              writes the open descriptors above 2 to FILE, one a
//                         line ("-" for standard output; nothing on Windows)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <dirent.h>
#endif

int main(int argc, char** argv) {
  if (argc < 2) return 2;
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // the bytes as given, no CR added
#endif
  std::string mode = argv[1];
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
