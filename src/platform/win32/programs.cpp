#include "platform/platform.h"

namespace skid::platform {

// steam.exe in the Steam root is the only Steam client on Windows.
std::string steamClient() { return {}; }

}  // namespace skid::platform
