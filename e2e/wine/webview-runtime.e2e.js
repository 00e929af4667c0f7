// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The Windows launcher's window under Wine, with a WebView2 Runtime of our
// own (testing/fake_webview2): it renders nothing but answers the calls the
// window makes and plays the page's first call, and it can be told to hang
// at a step or to have its processes fail. What these show: the window's
// whole start reaches the page's first call and answers it; a runtime that
// never answers ends in the browser's offer, the log naming the step; a
// failed process gets a new view or a reloaded page, and one that keeps
// failing gets the browser's offer; a completion that comes after the
// window closed does nothing.
// Run by scripts/test-windows, inside its Wine prefix.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { waitFor } from "../page.js";
import { WineWorld } from "./world.js";

const read = (file) => (existsSync(file) ? readFileSync(file, "utf8") : "");
// How often a line of the stand-in's notes starts with `prefix`.
const count = (notes, prefix) => read(notes).split("\n").filter((l) => l.startsWith(prefix)).length;
const answers = (notes) => count(notes, 'to the page: {"id":1,');

// Seconds between the first log line matching `from` and the first matching `to`.
function secondsBetween(log, from, to) {
  const at = (re) => {
    const line = log.split("\n").find((l) => re.test(l));
    assert.ok(line, `no log line ${re}`);
    return Date.parse(line.slice(0, 19).replace(" ", "T"));
  };
  return (at(to) - at(from)) / 1000;
}

test("the window's start with a runtime: the page's first call comes and is answered", async () => {
  const world = new WineWorld();
  await world.layOut();
  try {
    const notes = world.useStandInRuntime();
    world.launcher = world.start([]);
    await waitFor(async () => answers(notes) === 1, 60_000);
    const said = read(notes);
    assert.match(said, /^environment asked for, profile .*WebView2$/m);
    assert.match(said, /^background 7,10,18$/m, "the window's colour, not the view's white");
    assert.match(said, /^a ProcessFailed handler is there$/m);
    assert.match(said, /^served https?:\/\/[^ ]+\/ 200$/m);
    assert.doesNotMatch(said, /used after/);
    await waitFor(async () => /the page made its first call/.test(world.launcherLog()), 10_000);
    assert.ok(!existsSync(path.join(world.dataDir, "window-starting")), "the note outlived the page's first call");
    assert.equal(world.launcher.exitCode, null, "the launcher ended");
  } finally {
    await world.close();
  }
});

// A runtime that never answers leaves no empty window: within 25 s the
// player gets the browser's offer, and the log says which step never
// finished. The note stays until a page has worked (the next start offers
// the browser at once). A controller that arrives after the window gave up
// (the stand-in hands it over as the launcher lets go of the environment)
// touches nothing.
for (const [hang, step] of [
  ["environment", "the runtime's environment"],
  ["controller", "the view"],
]) {
  test(`a runtime that never answers (${hang}) ends in the browser's offer, the log naming the step`, async () => {
    const world = new WineWorld();
    await world.layOut();
    try {
      const notes = world.useStandInRuntime({ hang });
      await world.launchTakingBrowser([]);
      const log = world.launcherLog();
      assert.match(log, new RegExp(`didn't come up within 20 s: still waiting for ${step.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}`));
      const took = secondsBetween(log, /starting the WebView2 Runtime/, /the player chose the browser/);
      assert.ok(took < 25, `the offer came ${took} s after the runtime's start`);
      const note = path.join(world.dataDir, "window-starting");
      assert.ok(existsSync(note), "a start that never worked cleared its note");
      if (hang === "controller") {
        assert.match(read(notes), /^the late controller was handed over$/m);
        assert.doesNotMatch(read(notes), /used after/);
      }
      await world.call("Updates");
      await waitFor(async () => !existsSync(note), 10_000);
      assert.equal(world.launcher.exitCode, null, "the launcher ended while serving");
    } finally {
      await world.close();
    }
  });
}

// A failed process after the page loaded: the browser process takes the
// view with it (a new one, in the same window, with the page made again),
// a renderer's end leaves the view to load the page again. Either way the
// page comes back and calls again.
for (const [kind, logged, runtimeDid] of [
  ["browser", /the WebView2 browser process ended: making a new view/, /^environment asked for/gm],
  ["renderer", /the page's renderer ended: loading the page again/, /^reload$/gm],
]) {
  test(`a ${kind} process that fails after the page loaded: the page comes back`, async () => {
    const world = new WineWorld();
    await world.layOut();
    try {
      const notes = world.useStandInRuntime({ fail: `${kind}:1` });
      world.launcher = world.start([]);
      await waitFor(async () => answers(notes) === 2, 60_000);
      const said = read(notes);
      assert.match(said, new RegExp(`^process failed: ${kind}$`, "m"));
      assert.equal(said.match(runtimeDid).length, kind === "browser" ? 2 : 1);
      assert.doesNotMatch(said, /used after/);
      assert.match(world.launcherLog(), logged);
      assert.equal(world.launcher.exitCode, null, "the launcher ended");
    } finally {
      await world.close();
    }
  });
}

test("a runtime that fails four times in a row gets the browser's offer, not a loop", async () => {
  const world = new WineWorld();
  await world.layOut();
  try {
    const notes = world.useStandInRuntime({ fail: "browser:4" });
    await world.launchTakingBrowser([]);
    assert.equal(count(notes, "process failed: browser"), 4);
    assert.match(world.launcherLog(), /failed 4 times within 5 minutes: giving up on the window/);
    assert.match(world.launcherLog(), /the player chose the browser/);
    await world.call("Updates");
    assert.equal(world.launcher.exitCode, null, "the launcher ended while serving");
  } finally {
    await world.close();
  }
});

// Windows 10 is the floor: on an older Windows (the prefix told to claim
// 8.1 for the launcher alone) the launcher starts only to say so, in its
// own words, rather than failing in the system's loader.
test("on a Windows older than 10 the launcher says it needs Windows 10", async () => {
  const world = new WineWorld();
  await world.layOut();
  const appDefaults = "HKCU\\Software\\Wine\\AppDefaults\\skid-launcher.exe";
  try {
    await world.reg("add", appDefaults, "/v", "Version", "/d", "win81", "/f");
    world.launcher = world.start([]);
    let said = "";
    world.launcher.stderr.on("data", (d) => (said += d));
    const code = await new Promise((resolve) => world.launcher.once("exit", resolve));
    assert.equal(code, 1);
    assert.match(said, /The launcher needs Windows 10 or later; this is Windows 6\.3\./);
  } finally {
    await world.reg("delete", appDefaults, "/f").catch(() => {});
    await world.close();
  }
});
