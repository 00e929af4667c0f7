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
import { existsSync, readFileSync } from "node:fs";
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
