/*
 * Gives the build's version and development flag; devEnv heeds a non-empty environment variable in
 * development builds only, else the built-in value.
 */
#include "build_info.h"

#include <cstdlib>

#include "build_constants.h"

namespace skid {

const std::string& version() {
  static const std::string v = build::version;
  return v;
}

bool devBuild() { return build::developmentBuild; }

std::string devEnv(const char* name, const std::string& builtIn) {
  if (!devBuild()) return builtIn;
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : builtIn;
}

}  // namespace skid
