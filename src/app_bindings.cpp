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
  t.bind<>("State", [this] { return State(); });
  t.bind<>("SignIn", [this] { return SignIn(); });
  t.bind<>("CancelSignIn", [this] { CancelSignIn(); });
  t.bind<>("SignOut", [this] { SignOut(); });
  t.bind<std::string>("OpenSite", [this](const std::string& path) { OpenSite(path); });
  t.bind<std::int64_t, std::int64_t, std::string>(
      "Play", [this](std::int64_t account, std::int64_t event, const std::string& nickname) {
        return Play(account, event, nickname);
      });
  t.bind<>("PlayOffline", [this] { return PlayOffline(); });
}

}  // namespace skid
