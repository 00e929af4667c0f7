// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The message a second start hands over, apart from the channel it travels
// on, for tests.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace skid::platform::detail {

struct SecondStartMessage {
  std::vector<std::string> args;
  std::string workDir;
};

// One message line (without its "\n"): a JSON object with "args" (a list of
// texts) and "workDir" (a text). Nothing for any other line.
std::optional<SecondStartMessage> parseSecondStart(std::string_view line);

// What a hand-over on Windows knows of a process at one end of the pipe;
// nothing where it couldn't be read.
struct PeerFacts {
  std::optional<std::string> user;      // the token's user SID, as text
  std::optional<unsigned long> session;  // the logon session
  std::optional<unsigned long> integrity;  // the mandatory label's level
  std::optional<FileID> image;          // the program file it runs
};

// Whether a start (ours) may hand its arguments to the pipe's server
// (theirs): same user, same session, an integrity level no lower, the same
// program, every fact known.
bool trustedPeer(const PeerFacts& ours, const PeerFacts& theirs);

}  // namespace skid::platform::detail
