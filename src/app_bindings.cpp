// The operations the page can call, by name. Each area adds its own here.
#include "app.h"
#include "local/settings.h"

namespace skid {

void App::bind(Bindings& t) {
  t.bind<>("CancelWork", [this] { CancelWork(); });
  t.bind<>("Settings", []() -> Result<local::Settings> {
    auto [settings, err] = local::LoadSettings();
    if (err) return std::unexpected(err);
    return settings;
  });
}

}  // namespace skid
