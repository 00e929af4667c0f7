#include "platform/platform.h"

namespace skid::platform {

std::string credentialStoreName() { return "Credential Manager"; }

}  // namespace skid::platform
