// The real window: the launcher in its WebKitGTK window under a virtual X
// display, against the fake world, reaches the ready view. The screen is
// read with xwd (as bench/startup does) and kept as screenshots/window-ready.png
// beside the browser's pictures.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { World, launcherPath } from "./world.js";
import { spawnWithKeyring } from "./keyring.js";
import { waitFor } from "./page.js";
import { accentPixels, png, screenshot, startXvfb } from "./screen.js";

test("the WebKitGTK window reaches the ready view", async () => {
  const world = await World.start();
  let xvfb, window, screen;
  const shots = path.join(import.meta.dirname, "screenshots");
  try {
    // Set up and signed in through the browser shell, which then quits.
    await world.setUpGame();
    await world.call("SignIn");
    await world.stopLauncher();

    xvfb = await startXvfb();
    const env = { ...world.env, DISPLAY: xvfb.display };
    window = spawnWithKeyring(launcherPath, [], { env, stdio: "ignore", detached: true });
    await waitFor(async () => {
      assert.equal(window.exitCode, null, "the launcher ended early");
      screen = await screenshot(xvfb.display);
      return accentPixels(screen) > 196 * 64 * 0.6;
    }, 60_000);
    mkdirSync(shots, { recursive: true });
    writeFileSync(path.join(shots, "window-ready.png"), png(screen));
    screen = null;
  } finally {
    // What the window showed when it didn't get there.
    if (screen) writeFileSync(path.join(shots, "window-failed.png"), png(screen));
    if (window && window.exitCode === null) {
      const ended = new Promise((r) => window.once("exit", r));
      process.kill(-window.pid, "SIGTERM");
      await ended;
    }
    xvfb?.x.kill();
    await world.close();
  }
});
