#include "shell/win32/runtime.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/platform.h"
#include "platform/win32/util.h"

namespace skid::shell::win32 {
namespace {

namespace fs = std::filesystem;
using platform::RegistryRoot;

// EdgeUpdate's client id of the WebView2 Runtime. The machine-wide install
// is a 32-bit product, so on 64-bit Windows it sits under WOW6432Node.
constexpr const char* kClientId = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

struct Registration {
  RegistryRoot root;
  std::string key;
  // The install folder when the registration doesn't name one.
  const char* folderVariable;
};

std::string envValue(const char* name) {
  std::wstring w = platform::win::widen(name);
  DWORD n = GetEnvironmentVariableW(w.c_str(), nullptr, 0);
  if (n == 0) return {};
  std::wstring v(n, L'\0');
  n = GetEnvironmentVariableW(w.c_str(), v.data(), n);
  v.resize(n);
  return platform::win::narrow(v);
}

bool isFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(platform::win::widen(path)), ec);
}

std::string join(std::string folder, const std::string& name) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder + "\\" + name;
}

Error notInstalled() {
  return errorf("the Microsoft Edge WebView2 Runtime is not installed; install it from %s", kRuntimeDownloadURL);
}

// An installed runtime from one registration, when its files are there.
std::optional<Runtime> installed(const Registration& reg) {
  const auto& registry = platform::registry();
  auto version = registry.readString(reg.root, reg.key, "pv");
  // EdgeUpdate leaves "0.0.0.0" (or nothing) behind after an uninstall.
  if (!version || version->empty() || *version == "0.0.0.0") return std::nullopt;
  std::string base = registry.readString(reg.root, reg.key, "location").value_or("");
  if (base.empty()) {
    std::string root = envValue(reg.folderVariable);
    if (root.empty()) return std::nullopt;
    base = join(join(join(root, "Microsoft"), "EdgeWebView"), "Application");
  }
  Runtime rt{*version, join(base, *version)};
  if (!isFile(runtimeClient(rt))) return std::nullopt;
  return rt;
}

}  // namespace

std::string runtimeClient(const Runtime& runtime) {
  return join(runtime.folder, "EBWebView\\x64\\EmbeddedBrowserWebView.dll");
}

Result<Runtime> findRuntime() {
  if (std::string folder = envValue("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"); !folder.empty()) {
    Runtime rt{"", folder};
    if (!isFile(runtimeClient(rt)))
      return std::unexpected(errorf(
          "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER names %q, which holds no Microsoft Edge WebView2 Runtime; "
          "point it at a runtime's folder, or remove it to use the installed runtime from %s",
          folder, kRuntimeDownloadURL));
    return rt;
  }
  const std::string tail = std::string("Microsoft\\EdgeUpdate\\Clients\\") + kClientId;
  // All users first, then this user, as the runtime's own loader looks.
  const Registration registrations[] = {
      {RegistryRoot::LocalMachine, "SOFTWARE\\WOW6432Node\\" + tail, "ProgramFiles(x86)"},
      {RegistryRoot::CurrentUser, "Software\\" + tail, "LOCALAPPDATA"},
  };
  for (const auto& reg : registrations)
    if (auto rt = installed(reg)) return *rt;
  return std::unexpected(notInstalled());
}

}  // namespace skid::shell::win32
