#include "platform/platform.h"

namespace skid::platform {

// A program here has the standard output it was started with.
void useInheritedOutput() {}

}  // namespace skid::platform
