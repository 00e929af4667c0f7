#include "shell/web_runtime.h"

#include <webkit2/webkit2.h>

namespace skid::shell {

std::string webRuntimeName() {
  return "WebKitGTK " + std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) +
         "." + std::to_string(webkit_get_micro_version());
}

}  // namespace skid::shell
