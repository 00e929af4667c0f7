#include <cstdlib>

#include "platform/platform.h"
#include "platform/win32/util.h"

namespace skid::platform {

std::string getEnv(const char* name) {
  const wchar_t* v = _wgetenv(win::widen(name).c_str());
  return v ? win::narrow(v) : std::string();
}

}  // namespace skid::platform
