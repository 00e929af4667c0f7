// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The launcher's real WebKitGTK window, signed in, on a virtual X display of
// its own: the pieces every window test starts and ends with.
import assert from "node:assert/strict";
import { spawnWithKeyring } from "./keyring.js";
import { waitFor } from "./page.js";
import { accentPixels, screenshot, startXvfb } from "./screen.js";
import { launcherPath } from "./world.js";

// Sets the game up and signs in through the browser shell (which then
// quits), and starts the virtual display the window is to show on.
export async function signedInDisplay(world) {
  await world.setUpGame();
  await world.call("SignIn");
  await world.stopLauncher();
  return startXvfb();
}

// The window, in a process group of its own with its own keyring.
export function startWindow(env) {
  return spawnWithKeyring(launcherPath, [], { env, stdio: "ignore", detached: true });
}

// Until the window shows the ready view (PLAY's accent colour). Each
// screenshot goes to seen(), so that a failing test can keep the last one.
export function untilReady(window, display, seen) {
  return waitFor(async () => {
    assert.equal(window.exitCode, null, "the launcher ended early");
    const screen = await screenshot(display);
    seen(screen);
    return accentPixels(screen) > 196 * 64 * 0.6;
  }, 60_000);
}

// Ends the window's process group, if it still runs, and waits for it.
export async function endWindow(window) {
  if (!window || window.exitCode !== null || window.signalCode !== null) return;
  const ended = new Promise((r) => window.once("exit", r));
  process.kill(-window.pid, "SIGTERM");
  await ended;
}
