// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The registry. Reads use the 64-bit view; string values are taken as
// stored (plain or expandable, variables not expanded). Where there is no
// registry (Linux) the system one answers Steam's values from Steam's Linux
// folders.
//
//   registry()         the registry in use
//   Registry           readString, subKeys
//   ScopedRegistry     a test's registry in place of the system's
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace skid::platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

class Registry {
 public:
  virtual ~Registry() = default;
  // The string value, or nothing when the key or value is missing or of another type.
  virtual std::optional<std::string> readString(RegistryRoot root, const std::string& keyPath,
                                                const std::string& valueName) const = 0;
  // The names of the key's sub-keys in the registry's order; nothing when
  // the key can't be opened.
  virtual std::optional<std::vector<std::string>> subKeys(RegistryRoot root,
                                                          const std::string& keyPath) const = 0;
};

// The registry in use: the system's, unless a test put its own in place.
const Registry& registry();
// Replaces the registry for the life of the returned guard (tests only).
class ScopedRegistry {
 public:
  explicit ScopedRegistry(std::shared_ptr<const Registry> fake);
  ~ScopedRegistry();
  ScopedRegistry(const ScopedRegistry&) = delete;
  ScopedRegistry& operator=(const ScopedRegistry&) = delete;

 private:
  std::shared_ptr<const Registry> previous_;
};

}  // namespace skid::platform
