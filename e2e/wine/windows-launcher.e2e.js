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
import { existsSync, mkdirSync, readdirSync, readFileSync } from "node:fs";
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
    world.answer("browser", folder);
    const opened = path.join(world.sandbox, "opened.html");
    world.env.SKID_BROWSER_PAGE = opened;
    await world.launch([]);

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
    world.answer("browser", folder);
    const opened = path.join(world.sandbox, "opened.html");
    world.env.SKID_BROWSER_PAGE = opened;
    await world.launch(["skid://launch?event=5", "--browser"]);
    await waitFor(async () => existsSync(opened), 60_000);
    let chosen;
    await waitFor(async () => (chosen = await world.call("ChooseFolder", "Choose your Skid folder")) !== undefined);
    assert.equal(chosen, folder, "the runtime's question took no answer");
  } finally {
    await world.close();
  }
});
