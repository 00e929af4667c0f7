#include "local/session.h"

#include "platform/platform.h"

namespace skid::local {

Error SaveSession(const std::string& token) {
  if (token.empty()) return newError("empty Launcher Session");
  if (Error err = platform::writeCredential(sessionTarget, sessionUser, token))
    return errorf("couldn't save the sign-in to %s: %w", platform::credentialStoreName(), err);
  return {};
}

std::string LoadSession() { return platform::readCredential(sessionTarget).value_or(""); }

void DeleteSession() { platform::deleteCredential(sessionTarget); }

}  // namespace skid::local
