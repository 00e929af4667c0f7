/*
 * Supplies the Linux wording for the place that keeps credentials.
 */
#include "platform/platform.h"

namespace skid::platform {

std::string credentialStoreName() { return "the keyring"; }

}  // namespace skid::platform
