// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A small HTTP client: one request, its answer's status and headers, and the
// body as a stream. libcurl on Linux, WinHTTP on Windows (src/platform).
//
// Every request follows at most 10 redirects, keeps no cookies, takes its
// proxy from the platform's standard settings and speaks only http and https.
// The request's Context bounds the whole exchange, body included: when it
// ends, a pending send or read returns promptly with an error wrapping the
// Context's error, so isCanceled / isDeadline see through it.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/context.h"
#include "base/error.h"

namespace skid::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The first value of a header, the name matched without regard to letter case.
std::optional<std::string> headerValue(const Headers& headers, std::string_view name);

struct Request {
  std::string method = "GET";
  std::string url;
  Headers headers;
  std::string body;  // sent when non-empty (or when the method carries one)
  Context ctx;
  // Overall limit for connecting, sending and reading the whole answer;
  // zero leaves only the Context. Passing it ends the exchange with
  // ErrDeadlineExceeded.
  std::chrono::milliseconds timeout{0};
  // The longest the answer may go without a byte (its headers included)
  // before the exchange is dropped with an error that isStalled sees; zero
  // waits as long as the Context allows. A stalled connection that never
  // closes is then not waited on until the overall limit.
  std::chrono::milliseconds stallTimeout{0};
};

// Whether err (or what it wraps) is a transfer dropped for delivering no
// byte within its stallTimeout.
bool isStalled(const Error& err);

// A failure of the exchange itself: name lookup, connection, TLS, a broken
// transfer, the time limit or cancellation. An answer with any HTTP status is
// not one. Its text names the request (the wording of base/error.h):
//   Get "http://127.0.0.1:9/api": couldn't connect to server ...
struct TransportError : ErrorNode {
  std::string method, url;
  Error reason;
  bool duringBody = false;  // the answer had begun; reading its body failed
  std::string text() const override;
  Error cause() const override { return reason; }
};
Error transportError(std::string method, std::string url, Error reason, bool duringBody = false);
bool isTransportError(const Error& err);

// The streamed body of an answer. Destroying it ends the transfer.
class Body {
 public:
  virtual ~Body() = default;
  // Up to size bytes; 0 at the end of the body.
  virtual Result<size_t> read(char* buffer, size_t size) = 0;
  // The next bytes of the body in place of chunk's contents, 0 at the end of
  // the body. A transport that buffers the body swaps its buffer for chunk,
  // whose storage it then fills again: the bytes are not copied once more.
  virtual Result<size_t> readChunk(std::string& chunk);
};

struct Response {
  int status = 0;
  // The headers of the final answer (after redirects), in the order received.
  Headers headers;
  std::string url;  // the final address
  std::unique_ptr<Body> body;

  std::optional<std::string> header(std::string_view name) const { return headerValue(headers, name); }
  Result<size_t> read(char* buffer, size_t size) { return body->read(buffer, size); }
  Result<size_t> readChunk(std::string& chunk) { return body->readChunk(chunk); }
  // The rest of the body; an error when it is longer than limit.
  Result<std::string> readAll(size_t limit = 64u << 20);
};

// Sends the request and returns once the answer's status and headers are in.
Result<Response> send(Request request);

}  // namespace skid::http
