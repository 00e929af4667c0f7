// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The Windows registry, always in its 64-bit view.
#include <vector>

#include "platform/registry.h"
#include "platform/win32/util.h"

namespace skid::platform {
namespace {

HKEY rootKey(RegistryRoot root) { return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

class OpenKey {
 public:
  OpenKey(RegistryRoot root, const std::string& path, REGSAM access) {
    if (RegOpenKeyExW(rootKey(root), win::widen(path).c_str(), 0, access | KEY_WOW64_64KEY, &key_) != ERROR_SUCCESS)
      key_ = nullptr;
  }
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

class SystemRegistry : public Registry {
 public:
  std::optional<std::string> readString(RegistryRoot root, const std::string& keyPath,
                                        const std::string& valueName) const override {
    OpenKey key(root, keyPath, KEY_QUERY_VALUE);
    if (!key.get()) return std::nullopt;
    std::wstring name = win::widen(valueName);
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD type = 0, size = 0;
      if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
      if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
      std::vector<wchar_t> buf(size / sizeof(wchar_t) + 1, L'\0');
      DWORD got = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
      LONG rc = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &got);
      if (rc == ERROR_MORE_DATA) continue;  // grew in between
      if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
      // Stored strings may or may not carry their terminator.
      std::wstring_view v(buf.data(), got / sizeof(wchar_t));
      if (auto nul = v.find(L'\0'); nul != std::wstring_view::npos) v = v.substr(0, nul);
      return win::narrow(v);
    }
    return std::nullopt;
  }

  std::optional<std::vector<std::string>> subKeys(RegistryRoot root, const std::string& keyPath) const override {
    OpenKey key(root, keyPath, KEY_ENUMERATE_SUB_KEYS);
    if (!key.get()) return std::nullopt;
    std::vector<std::string> names;
    wchar_t name[256];  // key names are at most 255 characters
    for (DWORD i = 0;; ++i) {
      DWORD len = 256;
      LONG rc = RegEnumKeyExW(key.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      if (rc != ERROR_SUCCESS) break;
      names.push_back(win::narrow(std::wstring_view(name, len)));
    }
    return names;
  }
};

}  // namespace

std::shared_ptr<const Registry> systemRegistry() { return std::make_shared<SystemRegistry>(); }

}  // namespace skid::platform
