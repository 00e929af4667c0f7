// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The portable half of the HTTP client; the transfers live in linux/ and win32/.
#include <algorithm>
#include <cctype>

#include "base/fold.h"
#include "platform/http.h"

namespace skid::http {

std::optional<std::string> headerValue(const Headers& headers, std::string_view name) {
  for (const auto& [k, v] : headers)
    if (equalFoldASCII(k, name)) return v;
  return std::nullopt;
}

std::string TransportError::text() const {
  // The operation is named after the method: "Get", "Post" (base/error.h).
  std::string op;
  // "GET" becomes "Get". The cast to unsigned char matters because toupper and tolower are
  // undefined for negative values other than EOF, which a plain char can hold.
  for (size_t i = 0; i < method.size(); ++i)
    op += static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(method[i]))
                                   : std::tolower(static_cast<unsigned char>(method[i])));
  return sprintf("%s %q: %s", op, url, reason ? reason.text() : std::string("unknown error"));
}

Error transportError(std::string method, std::string url, Error reason, bool duringBody) {
  auto n = std::make_shared<TransportError>();
  n->method = std::move(method);
  n->url = std::move(url);
  n->reason = std::move(reason);
  n->duringBody = duringBody;
  return Error(std::move(n));
}

bool isTransportError(const Error& err) { return as<TransportError>(err) != nullptr; }

namespace {
// Local to this file, so stallError() is the way to make one and isStalled() the way to recognise
// it, even when wrapped.
struct StallError : ErrorNode {
  long long ms = 0;
  std::string text() const override { return sprintf("no data arrived for %d ms", ms); }
};
}  // namespace

Error stallError(std::chrono::milliseconds limit) {
  auto n = std::make_shared<StallError>();
  n->ms = limit.count();
  return Error(std::move(n));
}

bool isStalled(const Error& err) { return as<StallError>(err) != nullptr; }

Result<size_t> Body::readChunk(std::string& chunk) {
  // Offers the string's whole capacity, and at least 64 KiB, so a chunk used again keeps its
  // storage and read() gets room even when the string is empty.
  chunk.resize(std::max<size_t>(chunk.capacity(), 64 * 1024));
  auto n = read(chunk.data(), chunk.size());
  // Cuts the string to the bytes delivered; a failed read leaves it empty.
  chunk.resize(n ? *n : 0);
  return n;
}

Result<std::string> Response::readAll(size_t limit) {
  std::string out;
  char buf[32 * 1024];
  for (;;) {
    auto n = read(buf, sizeof buf);
    if (!n) return failure(n.error());
    if (*n == 0) return out;
    // Checked before appending, so out never grows past limit. With a limit of 10 and 8 bytes
    // held, 2 more pass and 3 fail; what was gathered is then dropped.
    if (out.size() + *n > limit) return failure(errorf("answer from %q is larger than %d bytes", url, limit));
    out.append(buf, *n);
  }
}

}  // namespace skid::http
