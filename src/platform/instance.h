// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Single instance: the first launcher listens on a local channel named
// after an identifier (per user); a second start hands its arguments over.
//
//   listenForSecondStarts(id, fn)     the first instance's listener
//   handOver(id, args, workDir)       a second start's arguments handed over
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"

namespace skid::platform {

using SecondStart = std::function<void(std::vector<std::string> args, std::string workDir)>;

class InstanceListener {
 public:
  virtual ~InstanceListener() = default;
};

// Delivers args and workDir to the instance listening under id. True when a
// running instance took them; false when none could be reached.
bool handOver(const std::string& id, const std::vector<std::string>& args, const std::string& workDir);
// Starts listening under id; onSecondStart runs on a thread of the listener.
// On Windows a listener also owns the mutex "Local\<id>" while it lives:
// the installer waits on it before replacing the launcher's files.
Result<std::unique_ptr<InstanceListener>> listenForSecondStarts(const std::string& id, SecondStart onSecondStart);

}  // namespace skid::platform
