// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Credentials in the Secret Service keyring (GNOME Keyring, KWallet) through
// libsecret. One item per target; the secret is stored as raw bytes so that
// any token round-trips unchanged.
#include <libsecret/secret.h>

#include "platform/credentials.h"

namespace skid::platform {
namespace {

const SecretSchema* schema() {
  static const SecretSchema s = {
      "net.quillon.SkidLauncher.Credential",
      SECRET_SCHEMA_NONE,
      {
          {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
  };
  return &s;
}

Error keyringError(const char* what, GError* err) {
  Error e = errorf("Secret Service keyring: %s: %s", what, err && err->message ? err->message : "unknown error");
  if (err) g_error_free(err);
  return e;
}

}  // namespace

Error writeCredential(const std::string& target, const std::string& userName, const std::string& secret) {
  // The item is matched by target alone, so a write replaces the earlier
  // secret whatever its user name was.
  std::string label = "Skid LAN CE Launcher (" + userName + ")";
  SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "application/octet-stream");
  GError* err = nullptr;
  gboolean ok = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr,
                                                  &err, "target", target.c_str(), nullptr);
  secret_value_unref(value);
  if (!ok) return keyringError("store", err);
  return {};
}

std::optional<std::string> readCredential(const std::string& target) {
  GError* err = nullptr;
  SecretValue* value = secret_password_lookup_binary_sync(schema(), nullptr, &err, "target", target.c_str(), nullptr);
  if (err) g_error_free(err);
  if (!value) return std::nullopt;
  gsize len = 0;
  const gchar* data = secret_value_get(value, &len);
  std::string out(data, len);
  secret_value_unref(value);
  return out;
}

void deleteCredential(const std::string& target) {
  GError* err = nullptr;
  secret_password_clear_sync(schema(), nullptr, &err, "target", target.c_str(), nullptr);
  if (err) g_error_free(err);
}

}  // namespace skid::platform
