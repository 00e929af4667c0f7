// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How the service's answers are read, for tests.
#include <chrono>
#include <cstddef>
#include <string>

#include "base/json.h"
#include "online/client.h"

namespace skid::online::detail {

// One JSON value from the start of an answer's body; what follows it is not
// looked at. Bytes that aren't UTF-8 read as U+FFFD, as Go's decoder has it.
Result<Json> decodeFirst(const std::string& body);

// The service's "message" of a failure answer; empty when the body isn't a
// JSON object with a text there.
std::string failureMessage(const std::string& body);

}  // namespace skid::online::detail

namespace skid::online {

// The most of an answer's body that is read (1 MiB); a longer one is an error.
inline constexpr size_t maxAnswer = 1 << 20;

// The limit of one exchange (15 seconds). Tests shorten it with ScopedRequestLimit.
std::chrono::milliseconds requestLimit();

class ScopedRequestLimit {
 public:
  explicit ScopedRequestLimit(std::chrono::milliseconds limit);
  ~ScopedRequestLimit();
  ScopedRequestLimit(const ScopedRequestLimit&) = delete;
  ScopedRequestLimit& operator=(const ScopedRequestLimit&) = delete;

 private:
  std::chrono::milliseconds previous_;
};

}  // namespace skid::online
