// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A player's whole road, in one sandbox: first start, set-up of a local 1.0
// copy, sign-in, PLAY, settings, a file check and repair, a Windows Patch
// release at the next start, a launch link, offline play and sign-out.
// Every step is kept as a picture in screenshots/journey-*.png.
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { appendFileSync, copyFileSync, existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { promisify } from "node:util";
import { World, accessibilityFindings, closeBrowser, launcherPath, recorderPath, shoot, showing } from "./world.js";
import { banner, card, settled, stepTitle, waitFor } from "./page.js";

const run = promisify(execFile);
after(closeBrowser);

let step = 0;
async function keep(page, name) {
  await settled(page);
  await shoot(page, `journey-${String(++step).padStart(2, "0")}-${name}`);
  assert.deepEqual(await accessibilityFindings(page), [], `accessibility at ${name}`);
}

test("the journey of a player", async () => {
  const world = await World.start();
  try {
    await journey(world);
  } finally {
    await world.close();
  }
});

async function journey(world) {
  const game = path.join(world.sb, "games", "Skid 1.0");
  const heading = (page) => page.locator("main h1").innerText();
  const footer = (page) => page.locator("footer").innerText();

  // First start: nothing set up, the wizard.
  let page = await world.open();
  await showing(page, "setup");
  await keep(page, "first-start");

  // Set-up of a local 1.0 copy: the installer brings it to 1.2, the Windows
  // Patch goes in.
  await card(page, "Local install").click();
  await waitFor(async () => (await stepTitle(page)) === "Find your Skid folder");
  world.answer(game);
  await page.getByRole("button", { name: "Choose a folder" }).click();
  await page.getByText("Skid 1.0 found, will update to 1.2 · adds the Windows Patch").waitFor();
  await keep(page, "local-copy-chosen");
  // The Windows Patch's download waits half-way, for a look at the work.
  world.host.holdDownloads = true;
  await page.getByRole("button", { name: "Install" }).click();
  await showing(page, "work");
  await page.waitForFunction(() => Number(document.querySelector("[role=progressbar]")?.getAttribute("aria-valuenow")) > 0);
  await keep(page, "setting-up");
  world.host.release();
  await showing(page, "signin");
  assert.equal(await banner(page).count(), 0, await banner(page).innerText().catch(() => ""));
  const set = await world.call("Updates");
  assert.deepEqual([set.gameInstalled, set.skidVersion, set.gameDir], [true, "1.2", game]);
  await keep(page, "set-up");

  // Sign in: the fake browser completes it.
  await page.getByRole("button", { name: "Sign in with Discord" }).click();
  await showing(page, "ready");
  await keep(page, "ready");

  // PLAY: a recorder stands in for the game's program and notes how it was
  // started; the copy's own program goes back afterwards.
  const exe = path.join(game, "Skid.exe");
  const realExe = readFileSync(exe);
  rmSync(exe);
  copyFileSync(recorderPath, exe);
  await page.getByRole("button", { name: "PLAY" }).click();
  await waitFor(async () => existsSync(world.launched));
  const played = JSON.parse(readFileSync(world.launched, "utf8"));
  assert.equal(played.program, "Skid.exe");
  assert.equal(played.args[0], "--launch-code");
  assert.match(played.args[1], /^launch-/);
  await page.getByRole("button", { name: "PLAY" }).waitFor();
  rmSync(world.launched);
  putBack(exe, realExe);
  await keep(page, "played");

  // Settings: two edits saved; the file on disk changes in those keys only.
  const ini = path.join(world.env.APPDATA, "Skid LAN CE", "settings.ini");
  appendFileSync(ini, "; the player's own note\nMyOwnKey=kept\n");
  const before = readFileSync(ini, "utf8").split("\n");
  await page.getByRole("button", { name: "Settings" }).click();
  await showing(page, "settings");
  await page.getByRole("tab", { name: "Game", exact: true }).click();
  await page.locator(".pane:not([hidden]) .setting-row").filter({ hasText: "Skip intros" }).click();
  await page.getByRole("tab", { name: "Online" }).click();
  await page.locator("#set-Relay").selectOption("on");
  await page.getByRole("button", { name: "Save" }).click();
  await page.getByText("Saved. The game uses these next time it starts.").waitFor();
  await keep(page, "settings-saved");
  const afterSave = readFileSync(ini, "utf8").split("\n");
  const added = afterSave.filter((l) => !before.includes(l));
  const dropped = before.filter((l) => !afterSave.includes(l));
  assert.deepEqual(added.toSorted(), ["Relay=on", "SkipIntro=1"]);
  assert.deepEqual(dropped, []);
  await page.getByRole("button", { name: "Back" }).click();
  await showing(page, "ready");

  // A damaged file of the 1.2 update: checked, repaired from downloads,
  // checked again.
  appendFileSync(path.join(game, "cache", "gamedata.pak"), "damaged");
  await page.getByRole("button", { name: "Check files" }).click();
  await showing(page, "files");
  assert.equal(await heading(page), "1 game file needs repair");
  await keep(page, "files-bad");
  await page.getByRole("button", { name: "Repair" }).click();
  await showing(page, "ready");
  assert.match(await footer(page), /Game files checked/);
  await keep(page, "files-repaired");

  // The next start: a newer Windows Patch release is installed at once.
  await world.host.offerPatch("1.3.1");
  await world.context.close();
  await world.stopLauncher();
  world.host.holdDownloads = true;
  await world.launch();
  page = await world.open();
  await showing(page, "work");
  await page.waitForFunction(() => Number(document.querySelector("[role=progressbar]")?.getAttribute("aria-valuenow")) > 0);
  await keep(page, "patch-update-at-start");
  world.host.release();
  await showing(page, "ready");
  assert.equal((await world.call("Installs")).find((i) => i.dir === game)?.patch, "1.3.1");
  await keep(page, "patch-updated");

  // A launch link to an Event, from a second start.
  await world.online("options", {
    game_accounts: [{ id: 11, username: "Ann" }],
    events: [{ id: 7, name: "Brighton Cup", starts_on: "2025-06-01", ends_on: "2025-06-30" }],
    default_event_id: 0,
  });
  await run(launcherPath, ["skid://launch?event=7"], { env: world.env, timeout: 30_000 });
  await waitFor(async () => (await heading(page)) === "Brighton Cup");
  await keep(page, "launch-link-event");

  // Skid Online goes away: offline, and play offline under the last name.
  await world.online("fault", { path: "*", status: 503 });
  await page.reload();
  await showing(page, "offline");
  await keep(page, "offline");
  rmSync(exe);
  copyFileSync(recorderPath, exe);
  await page.getByRole("button", { name: "Play offline as Ann" }).click();
  await waitFor(async () => existsSync(world.launched));
  assert.deepEqual(JSON.parse(readFileSync(world.launched, "utf8")).args, ["--nickname", "Ann"]);
  putBack(exe, realExe);

  // Sign out: the sign-in view, offline play still at hand.
  await world.online("reset");
  await page.getByRole("button", { name: "Sign out" }).click();
  await showing(page, "signin");
  await page.getByRole("button", { name: "Play offline as Ann" }).waitFor();
  await keep(page, "signed-out");
}

// The recorder may still be running when its record is there: writing over a
// running program fails (ETXTBSY), so the copy's program goes back as a new file.
function putBack(exe, content) {
  rmSync(exe);
  writeFileSync(exe, content);
}
