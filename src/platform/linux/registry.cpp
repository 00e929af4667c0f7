#include "platform/platform.h"

namespace skid::platform {
namespace {

// Linux has no registry; this placeholder answers nothing.
class NoRegistry : public Registry {
 public:
  std::optional<std::string> readString(RegistryRoot, const std::string&, const std::string&) const override {
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> subKeys(RegistryRoot, const std::string&) const override {
    return std::nullopt;
  }
};

}  // namespace

std::shared_ptr<const Registry> systemRegistry() { return std::make_shared<NoRegistry>(); }

}  // namespace skid::platform
