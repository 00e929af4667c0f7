// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Starts a program in a D-Bus session of its own with an unlocked keyring
// (scripts/lib/with-keyring), as the launcher's sign-in needs. Every start
// uses the test password, so a start opens the keyring an earlier one wrote
// in the same home (the sign-in the browser shell stored, for the window).
import { spawn } from "node:child_process";
import path from "node:path";

const withKeyring = path.join(import.meta.dirname, "..", "scripts", "lib", "with-keyring");

export function spawnWithKeyring(program, args, options = {}) {
  const env = { ...(options.env ?? process.env) };
  env.SKID_KEYRING_PASSWORD ??= "pw";
  return spawn(withKeyring, [program, ...args], { ...options, env });
}
