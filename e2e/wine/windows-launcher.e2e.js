// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The Windows launcher end to end: its browser shell running under Wine
// against the fake world, driven in Chromium the way a player would use it.
// The Steam copy is set up (the Windows Patch's installer is a Windows
// program), the sign-in completes in the system browser reached through
// Wine, and PLAY starts steam.exe (a Windows recorder) with a launch code.
// Started without "--browser", the launcher finds no WebView2 Runtime in the
// prefix, asks, and serves the page to the system browser.
// Run by scripts/test-windows, inside its Wine prefix.
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { accessibilityFindings, closeBrowser, shoot, showing } from "../world.js";
import { atStep, waitFor } from "../page.js";
import { WineWorld } from "./world.js";

after(closeBrowser);

async function keep(page, name) {
  await shoot(page, `windows-${name}`);
  assert.deepEqual(await accessibilityFindings(page), [], `accessibility at ${name}`);
}

test("the Windows launcher under Wine: set-up, sign-in and PLAY", async () => {
  const world = await WineWorld.start();
  try {
    const steamGame = world.native(world.steamGame);

    // The bound calls answer, with Windows' view of the machine.
    const updates = await world.call("Updates");
    assert.equal(updates.platform, "windows");
    assert.equal(updates.gameInstalled, false);
    assert.equal(updates.gameUpdate, JSON.parse(world.host.feed).version);
    assert.deepEqual(await world.call("Installs"), [{ dir: steamGame, steam: true, version: "1.2", patch: "" }]);
    const state = await world.call("State");
    assert.equal(state.signedIn, false);
    assert.equal(state.siteUrl, world.site);

    // First start: the wizard; the Steam copy, found through the registry.
    const page = await world.open();
    await showing(page, "setup");
    await keep(page, "setup");
    await page.locator(".wizard .card").filter({ has: page.getByText("Steam", { exact: true }) }).click();
    await atStep(page, "Skid in Steam");
    await page.getByRole("button", { name: "Install" }).click();
    await showing(page, "signin");
    const set = await world.call("Updates");
    assert.deepEqual([set.gameInstalled, set.skidVersion, set.gameDir], [true, "1.2", steamGame]);
    await keep(page, "signin");

    // Sign in: the launcher opens the address with the system's browser;
    // under Wine that is winebrowser, then xdg-open, then the fake browser.
    await page.getByRole("button", { name: "Sign in with Discord" }).click();
    await showing(page, "ready");
    assert.equal((await world.call("State")).signedIn, true);
    await keep(page, "ready");

    // PLAY starts the game through Steam with a launch code.
    await page.getByRole("button", { name: "PLAY" }).click();
    await waitFor(async () => existsSync(world.launched));
    const played = JSON.parse(readFileSync(world.launched, "utf8"));
    assert.equal(played.program, "steam.exe");
    assert.equal(played.args[0], "-applaunch");
    assert.equal(played.args[2], "--launch-code");
    assert.match(played.args[3], /^launch-/);
    await page.getByRole("button", { name: "PLAY" }).waitFor();
  } finally {
    await world.close();
  }
});

test("without the WebView2 Runtime: the player's choice of the browser, the page there, then the folder dialog", async () => {
  const world = new WineWorld();
  await world.layOut();
  try {
    // Each scripted answer goes to one question, in order: the missing
    // runtime's question first, then the page's folder dialog.
    const folder = "C:\\games\\Skid LAN";
    const opened = await world.launchTakingBrowser([], folder);

    assert.match(world.address, /^http:\/\/127\.0\.0\.1:\d+\/#token=[A-Za-z0-9_-]+$/);
    const served = await (await fetch(new URL("/", world.address))).text();
    assert.match(served, /<html/);
    // The system browser (winebrowser, xdg-open, the fake one) was given the address.
    await waitFor(async () => existsSync(opened) && readFileSync(opened, "utf8").includes("<html"), 60_000);

    // The window reaches the App just after the address is printed; until
    // then a call answers that the window isn't open yet.
    let chosen;
    await waitFor(async () => (chosen = await world.call("ChooseFolder", "Choose your Skid folder")) !== undefined);
    assert.equal(chosen, folder);
    assert.equal(world.launcher.exitCode, null, "the launcher ended while serving");
  } finally {
    await world.close();
  }
});

// Everything after a launch link is the link's data: a "--browser" there
// (a careless program passing a link unencoded) starts no browser shell of
// its own. With a launcher running, the start hands the link over and ends.
test("a link followed by --browser is handed over to the running launcher", async () => {
  const world = await WineWorld.start();
  try {
    await waitFor(() => world.windowOpen(), 60_000);
    // The running launcher's events, as its page gets them.
    const token = new URL(world.address).hash.replace(/^#token=/, "");
    const events = await fetch(new URL(`/bridge/events?token=${token}`, world.address));
    const reader = events.body.getReader();
    let seen = "";
    const reading = (async () => {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) return;
        seen += new TextDecoder().decode(value);
      }
    })().catch(() => {});

    const second = world.start(["skid://launch?event=5", "--browser"]);
    let printed = "";
    second.stdout.on("data", (d) => (printed += d));
    const code = await new Promise((resolve) => second.once("exit", resolve));
    assert.equal(code, 0);
    assert.equal(printed, "", "the second start served a page of its own");
    await waitFor(async () => seen.includes("launch-link"), 30_000);
    assert.equal(world.launcher.exitCode, null, "the running launcher ended");
    await reader.cancel();
    await reading;
  } finally {
    await world.close();
  }
});

// A profile folder named with letters outside the system's ANSI code page
// (Ł is not in Western Europe's 1252): the launcher reads %APPDATA% as
// Windows keeps it, in UTF-16, and its data folder is there.
test("the data folder under an %APPDATA% outside the ANSI code page", async () => {
  const world = new WineWorld();
  await world.layOut();
  try {
    const appData = path.join(world.sandbox, "Łukasz", "AppData");
    mkdirSync(appData, { recursive: true });
    await world.launch(["--browser"], { appData: world.native(appData) });
    const steamGame = world.native(world.steamGame);
    await world.call("SetGameDir", steamGame);
    assert.equal((await world.call("Updates")).gameDir, steamGame);
    const dataDir = path.join(appData, "Skid LAN CE");
    assert.ok(existsSync(dataDir), `no data folder in ${appData}: ${readdirSync(path.dirname(appData)).join(", ")}`);
    assert.notDeepEqual(readdirSync(dataDir), [], "the data folder is empty");
  } finally {
    await world.close();
  }
});

// With none running, the same start is the desktop launcher's: here it
// meets the missing runtime's question (answered "browser") and opens the
// page in the system browser, where a browser shell would have asked
// nothing and opened nothing.
test("a link followed by --browser starts the desktop launcher when none runs", async () => {
  const world = new WineWorld();
  await world.layOut();
  try {
    const folder = "C:\\games\\after the link";
    const opened = await world.launchTakingBrowser(["skid://launch?event=5", "--browser"], folder);
    await waitFor(async () => existsSync(opened), 60_000);
    let chosen;
    await waitFor(async () => (chosen = await world.call("ChooseFolder", "Choose your Skid folder")) !== undefined);
    assert.equal(chosen, folder, "the runtime's question took no answer");
  } finally {
    await world.close();
  }
});

// A runtime that is there but can't start is no reason to leave the player
// without a launcher: the start offers the browser, as for a missing one,
// and serves the page. Its log tells what happened, without the page's token.
for (const [name, logged, makeRuntime] of [
  ["a runtime folder without the runtime's library", /no WebView2 Runtime: /, () => {}],
  ["a runtime whose library is no library", /failed before the page's first call: /, (folder) => {
    mkdirSync(path.join(folder, "EBWebView", "x64"), { recursive: true });
    writeFileSync(path.join(folder, "EBWebView", "x64", "EmbeddedBrowserWebView.dll"), "not a library");
  }],
]) {
  test(`a broken WebView2 Runtime ends in the browser's offer and a served page: ${name}`, async () => {
    const world = new WineWorld();
    await world.layOut();
    try {
      const runtime = path.join(world.sandbox, "runtime");
      mkdirSync(runtime, { recursive: true });
      makeRuntime(runtime);
      world.env.WEBVIEW2_BROWSER_EXECUTABLE_FOLDER = world.native(runtime);
      await world.launchTakingBrowser([]);
      const served = await (await fetch(new URL("/", world.address))).text();
      assert.match(served, /<html/);
      await world.call("Updates");

      const token = new URL(world.address).hash.replace(/^#token=/, "");
      const log = readFileSync(path.join(world.dataDir, "launcher.log"), "utf8");
      assert.match(log, logged);
      assert.match(log, /serving the page at http:\/\/127\.0\.0\.1:\d+\/#token=\*\*\*/);
      assert.ok(!log.includes(token), "the log holds the page's token");
      assert.equal(world.launcher.exitCode, null, "the launcher ended while serving");
    } finally {
      await world.close();
    }
  });
}

// A start that died inside the runtime before its page called leaves its
// note: the next start doesn't try the window blindly but offers the
// browser, and a page that works there clears the note for the next start.
test("the note of a start that never reached its page leads to the browser's offer", async () => {
  const world = new WineWorld();
  await world.layOut();
  try {
    mkdirSync(world.dataDir, { recursive: true });
    const note = path.join(world.dataDir, "window-starting");
    writeFileSync(note, "");
    await world.launchTakingBrowser([]);
    assert.ok(existsSync(note), "the note went before the page called");
    await world.call("Updates");
    await waitFor(async () => !existsSync(note), 10_000);
    assert.match(readFileSync(path.join(world.dataDir, "launcher.log"), "utf8"), /never reached the page/);
  } finally {
    await world.close();
  }
});

// The browser standing in for the window is the whole launcher: a second
// start opens its page again before handing over its link, and once no
// page is left (the tab closed) it ends by itself, holding no lock.
test("the browser in place of the window: a second start opens the page again, and no page ends it", async () => {
  const world = new WineWorld();
  await world.layOut();
  try {
    world.env.SKID_BROWSER_UNWATCHED_SECONDS = "6";
    const opened = await world.launchTakingBrowser([]);
    await waitFor(async () => existsSync(opened), 60_000);

    // The page's event stream: the sign that a page is there.
    const token = new URL(world.address).hash.replace(/^#token=/, "");
    const events = new AbortController();
    const stream = await fetch(new URL(`/bridge/events?token=${token}`, world.address), { signal: events.signal });
    const reader = stream.body.getReader();
    let seen = "";
    const reading = (async () => {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) return;
        seen += new TextDecoder().decode(value);
      }
    })().catch(() => {});

    rmSync(opened);
    const second = world.start(["skid://launch?event=5"]);
    assert.equal(await new Promise((resolve) => second.once("exit", resolve)), 0);
    await waitFor(async () => existsSync(opened), 30_000);
    await waitFor(async () => seen.includes("launch-link"), 30_000);
    assert.equal(world.launcher.exitCode, null, "ended while its page was there");

    events.abort();
    await reading;
    // The stream's end shows at its next keep-alive write, then the wait runs.
    await waitFor(async () => world.launcher.exitCode !== null, 60_000);
    assert.equal(world.launcher.exitCode, 0);
  } finally {
    await world.close();
  }
});

// The development build's crash switch raises an access violation: the
// launcher writes a minidump into the data folder, and the next start says
// so once (CrashNotice) and names the dump in its log and support report.
test("a crash leaves a minidump, and the next start tells of it once", async () => {
  const world = new WineWorld();
  await world.layOut();
  try {
    const crashed = world.start(["--test-crash", "--browser"]);
    const code = await new Promise((r) => crashed.once("exit", (c) => r(c)));
    assert.notEqual(code, 0, "the crash switch ended the launcher normally");
    const dumps = readdirSync(world.dataDir).filter((f) => /^crash-\d{8}-\d{6}\.dmp$/.test(f));
    assert.equal(dumps.length, 1, `no minidump in ${readdirSync(world.dataDir).join(", ")}`);
    assert.equal(readFileSync(path.join(world.dataDir, dumps[0])).subarray(0, 4).toString(), "MDMP");

    await world.launch(["--browser"]);
    const notice = await world.call("CrashNotice");
    assert.match(notice, /^The launcher stopped unexpectedly last time\. It left .*crash-\d{8}-\d{6}\.dmp\./);
    assert.equal(await world.call("CrashNotice"), "", "the notice comes once");
    assert.match((await world.call("Support")).crashFile, new RegExp(`${dumps[0].replaceAll(".", "\\.")}$`));
    assert.match(readFileSync(path.join(world.dataDir, "launcher.log"), "utf8"), /the last start stopped unexpectedly; it left .*\.dmp/);
  } finally {
    await world.close();
  }
});
