// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/environment.h"

#include <filesystem>

#include "platform/env.h"
#include "platform/win32/util.h"
#include "shell/win32/com_object.h"

namespace skid::shell::win32 {
namespace {

// The export's shape, as the loader calls it: a flag the loader always
// passes as true, installed (0) or fixed-folder (1) runtime, the profile
// folder, the options, the completion handler.
using CreateInternal = HRESULT(STDAPICALLTYPE*)(bool, int, PCWSTR, wv2::ICoreWebView2EnvironmentOptions*,
                                                wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

// The loader's documented export: the runtime's folder (null: the installed
// runtime, or the one WEBVIEW2_BROWSER_EXECUTABLE_FOLDER names), the
// profile folder, the options, the completion handler.
using CreateDocumented = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, wv2::ICoreWebView2EnvironmentOptions*,
                                                  wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

// The oldest runtime that has every call we make.
constexpr const wchar_t* kMinimumVersion = L"86.0.616.0";

struct RuntimeError : ErrorNode {
  std::string what;
  HRESULT hr;
  std::string text() const override {
    return what + ": " + platform::win::windowsMessage(static_cast<DWORD>(hr)).text();
  }
};

// The Windows error behind an HRESULT of the FACILITY_WIN32 kind, else the HRESULT.
DWORD win32Code(HRESULT hr) {
  return HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : static_cast<DWORD>(hr);
}

}  // namespace

Error runtimeError(const std::string& what, HRESULT hr) {
  auto node = std::make_shared<RuntimeError>();
  node->what = what;
  node->hr = hr;
  return Error(node);
}

bool reinstallMayHelp(const Error& err) {
  DWORD code = 0;
  if (const auto* r = as<RuntimeError>(err)) code = win32Code(r->hr);
  else if (const auto* s = as<SystemError>(err)) code = static_cast<DWORD>(s->code.value());
  else return true;
  switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return false;
  }
  return true;
}

std::string launcherFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return platform::win::narrow(std::filesystem::path(path).parent_path().wstring());
}

Error startEnvironment(const Runtime& runtime, const std::string& userDataFolder, EnvironmentReady ready,
                       const std::string& background, const std::string& loaderFolder) {
  std::error_code ec;
  const std::wstring loaderPath =
      (std::filesystem::path(platform::win::widen(loaderFolder)) / platform::win::widen(kLoaderName)).wstring();
  const bool haveLoader = !loaderFolder.empty() && std::filesystem::is_regular_file(loaderPath, ec);
  std::string client = haveLoader ? platform::win::narrow(loaderPath) : runtimeClient(runtime);
  // Kept loaded for the process's life: the environment's code lives in it.
  // Its own dependencies come from its folder and the system's, never from
  // the current folder or PATH.
  HMODULE module = LoadLibraryExW(platform::win::widen(client).c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!module) return errorf("couldn't load the WebView2 Runtime: %w", platform::win::lastError("LoadLibrary", client));
  CreateDocumented documented = nullptr;
  CreateInternal create = nullptr;
  if (haveLoader)
    documented = reinterpret_cast<CreateDocumented>(
        reinterpret_cast<void*>(GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
  else
    create = reinterpret_cast<CreateInternal>(
        reinterpret_cast<void*>(GetProcAddress(module, "CreateWebViewEnvironmentWithOptionsInternal")));
  if (haveLoader && !documented) {
    FreeLibrary(module);
    return errorf("couldn't start the WebView2 Runtime: %q has no CreateCoreWebView2EnvironmentWithOptions", client);
  }
  if (!haveLoader && !create) {
    FreeLibrary(module);
    return errorf("couldn't start the WebView2 Runtime in %q: it has no entry point this launcher knows; "
                  "install the current runtime from %s",
                  runtime.folder, kRuntimeDownloadURL);
  }

  ComPtr<EnvironmentOptions> options(new EnvironmentOptions(runtime.version.empty() ? kMinimumVersion : platform::win::widen(runtime.version)));
  ComPtr<EnvironmentCompleted> handler(new EnvironmentCompleted([ready](HRESULT hr, wv2::ICoreWebView2Environment* env) -> HRESULT {
    if (FAILED(hr) || !env)
      ready(failure(runtimeError("couldn't start the WebView2 Runtime", FAILED(hr) ? hr : E_FAIL)));
    else
      ready(env);
    return S_OK;
  }));
  // The loader lets the variable name the profile folder; without the
  // loader that is ours to do.
  std::string dataFolder = haveLoader ? std::string() : platform::getEnv("WEBVIEW2_USER_DATA_FOLDER");
  std::wstring profile = platform::win::widen(dataFolder.empty() ? userDataFolder : dataFolder);
  // The page's background from the first frame the runtime draws, before
  // any script or the view's own colour can be set; the runtime reads it
  // once, as the environment is made. A value the user set stays.
  if (platform::getEnv("WEBVIEW2_DEFAULT_BACKGROUND_COLOR").empty() && !background.empty())
    SetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", platform::win::widen(background).c_str());
  // A runtime named by its folder (no version) is handed to the loader as such.
  std::wstring folder = runtime.version.empty() ? platform::win::widen(runtime.folder) : std::wstring();
  HRESULT hr = documented
                   ? documented(folder.empty() ? nullptr : folder.c_str(), profile.empty() ? nullptr : profile.c_str(),
                                options.get(), handler.get())
                   : create(true, runtime.version.empty() ? 1 : 0, profile.empty() ? nullptr : profile.c_str(),
                            options.get(), handler.get());
  if (FAILED(hr)) return runtimeError("couldn't start the WebView2 Runtime", hr);
  return {};
}

}  // namespace skid::shell::win32
