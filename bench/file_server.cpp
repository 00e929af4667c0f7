// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// skid_bench_file_server FILE [DROP_EVERY]: serves FILE at /file on
// 127.0.0.1 (a port the system picks) from a read-only mapping, so that
// sending costs little more than the socket copy. Prints the file's address
// as its first line and serves until it is stopped.
//
// With DROP_EVERY (bytes), the host of a bad connection: it answers
// "Range: bytes=N-" with 206 and the rest, cuts every answer's connection
// after DROP_EVERY bytes, and tells at /sent how many bytes of the file it
// has sent in all.
#include <fcntl.h>
#include <httplib.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: skid_bench_file_server FILE [DROP_EVERY]\n");
    return 2;
  }
  const long long dropEvery = argc == 3 ? std::atoll(argv[2]) : 0;
  int fd = open(argv[1], O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) {
    std::perror(argv[1]);
    return 1;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  auto* data = static_cast<const char*>(mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0));
  if (data == MAP_FAILED) {
    std::perror("mmap");
    return 1;
  }
  std::atomic<long long> sent{0};
  httplib::Server server;
  server.Get("/sent", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::to_string(sent.load()), "text/plain");
  });
  server.Get("/file", [&](const httplib::Request& req, httplib::Response& res) {
    if (dropEvery <= 0) {
      res.set_content_provider(size, "application/octet-stream",
                               [&](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(data + offset, std::min<size_t>(length, 4u << 20));
                               });
      return;
    }
    // The range is answered here, with the drops, not by the library.
    size_t from = 0;
    if (!req.ranges.empty()) from = static_cast<size_t>(std::max<ssize_t>(0, req.ranges[0].first));
    const_cast<httplib::Request&>(req).ranges.clear();
    if (from >= size) {
      res.status = 416;
      return;
    }
    res.status = from > 0 ? 206 : 200;
    res.set_header("ETag", "\"bench\"");
    if (from > 0)
      res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(size - 1) + "/" +
                                          std::to_string(size));
    res.set_content_provider(size - from, "application/octet-stream",
                             [&, from](size_t offset, size_t, httplib::DataSink& sink) {
                               // Up to the drop, then the connection is cut.
                               size_t end = std::min(size - from, offset + static_cast<size_t>(dropEvery));
                               for (size_t at = offset; at < end;) {
                                 size_t n = std::min<size_t>(end - at, 1u << 20);
                                 if (!sink.write(data + from + at, n)) return false;
                                 sent += static_cast<long long>(n);
                                 at += n;
                               }
                               return end == size - from;
                             });
  });
  int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return 1;
  std::printf("http://127.0.0.1:%d/file\n", port);
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}
