// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Steam from Flathub end to end: the fake world's Steam root sits where
// Steam's Flatpak keeps it (no ~/.steam/steam, no steam.exe), and a recorder
// on the PATH stands in for the `flatpak` program. The launcher's browser
// shell finds the copy as Steam's and PLAY asks the Flatpak's Steam to start
// it, saying so in its log.
import { after, afterEach, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { waitFor } from "./page.js";
import { build, closeBrowser, recorderPath, showing, World } from "./world.js";

class FlatpakWorld extends World {
  steamKind = "flatpak";

  async prepare() {
    await super.prepare();
    rmSync(path.join(this.sb, "steam", "steam.exe"));
    const bin = path.join(this.sandbox, "bin");
    mkdirSync(bin);
    copyFileSync(recorderPath, path.join(bin, "flatpak"));
    this.env.PATH = `${bin}:${this.env.PATH}`;
  }

  // The Steam copy as the Flatpak's libraries spell it.
  get flatpakCopy() {
    return path.join(this.sb, "home", ".var", "app", "com.valvesoftware.Steam", ".local", "share", "Steam", "steamapps", "common", "Skid");
  }
}

const appID = readFileSync(path.join(build, "CMakeCache.txt"), "utf8").match(/^SKID_STEAM_APP_ID:STRING=(\d+)$/m)[1];

let world;
beforeEach(async () => {
  world = await FlatpakWorld.start();
});
afterEach(async () => {
  await world.close();
});
after(closeBrowser);

test("the Flatpak's copy is Steam's, and PLAY starts it through flatpak run", async () => {
  const installs = await world.call("Installs");
  assert.deepEqual(
    installs.filter((i) => i.steam).map((i) => i.dir),
    [world.flatpakCopy],
    "found once, as Steam's copy, in the Flatpak's root",
  );

  await world.setUpGame();
  await world.call("SignIn");
  const page = await world.open();
  await showing(page, "ready");
  await page.getByRole("button", { name: "PLAY" }).click();

  await waitFor(async () => existsSync(world.launched));
  const launched = JSON.parse(readFileSync(world.launched, "utf8"));
  assert.equal(launched.program, "flatpak");
  assert.deepEqual(launched.args.slice(0, 5), ["run", "com.valvesoftware.Steam", "-applaunch", appID, "--launch-code"]);
  assert.match(launched.args[5], /^launch-/);
  assert.equal(launched.args.length, 6);

  const log = readFileSync(path.join(world.sb, "appdata", "Skid LAN CE", "launcher.log"), "utf8");
  assert.match(log, new RegExp(`starting Skid through Steam's Flatpak: \\S+/flatpak run com\\.valvesoftware\\.Steam -applaunch ${appID}\\n`));
  assert.equal(log.includes(launched.args[5]), false, "the launch code stays out of the log");
});
