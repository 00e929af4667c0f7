#pragma once
// The message a second start hands over, apart from the channel it travels
// on, for tests.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skid::platform::detail {

struct SecondStartMessage {
  std::vector<std::string> args;
  std::string workDir;
};

// One message line (without its "\n"): a JSON object with "args" (a list of
// texts) and "workDir" (a text). Nothing for any other line.
std::optional<SecondStartMessage> parseSecondStart(std::string_view line);

}  // namespace skid::platform::detail
