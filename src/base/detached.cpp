#include "base/detached.h"

#include <utility>

#include "platform/os/os.h"

namespace skid {

void runDetached(std::function<void()> fn) { os::runDetached(std::move(fn)); }

}  // namespace skid
