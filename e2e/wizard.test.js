// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The set-up wizard end to end: the real launcher's browser shell against the
// fake world in Chromium, its dialogs answered through SKID_TEST_DIALOGS.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, rmSync } from "node:fs";
import path from "node:path";
import { accessibilityFindings, shoot, showing, worldPerTest } from "./world.js";
import { atStep, banner, card, settled, stepTitle, styleOf, viewsSeen, waitFor } from "./page.js";

let world;
worldPerTest((w) => (world = w));

const games = () => path.join(world.sb, "games");
// The Steam copy as Steam's libraries spell it (through ~/.steam/steam).
const steamCopy = () => path.join(world.sb, "home", ".steam", "steam", "steamapps", "common", "Skid");

// Step 1's three cards, as a player reads them, with their lights.
async function cards(page) {
  return page.locator(".wizard .card").evaluateAll((cs) =>
    // The light's own classes, without the component's scoped class.
    cs.map((c) => [
      c.querySelector(".card-title").textContent,
      c.querySelector(".found").textContent.trim(),
      ["light", "ok", "fix"].filter((k) => c.querySelector(".light").classList.contains(k)).join(" "),
    ]),
  );
}

async function scan(page, name) {
  await settled(page);
  await shoot(page, name);
  assert.deepEqual(await accessibilityFindings(page), [], `accessibility of ${name}`);
}

// The entries of step 2's list: folder, caption, usable, chosen.
async function entries(page) {
  return page.locator(".wizard .entry").evaluateAll((es) =>
    es.map((e) => [
      e.querySelector(".dir").textContent,
      e.querySelector(".caption").textContent,
      !e.querySelector("input").disabled,
      e.querySelector("input").checked,
    ]),
  );
}

const button = (page, name) => page.locator(".wizard").getByRole("button", { name, exact: true });

// Step 1 per machine: what each card finds.
const machines = [
  {
    name: "only a Steam copy of 1.0",
    prepare: () => world.makeGame(world.steamGame, "1.0"),
    cards: [
      ["Steam", "Found · not 1.2", "light fix"],
      ["Local install", "Choose its folder", "light"],
      ["Disc / ISO", "About 8 GB", "light"],
    ],
  },
  {
    name: "no Steam",
    prepare: () => rmSync(path.join(world.sb, "home", ".steam", "steam")),
    cards: [
      ["Steam", "Not found", "light"],
      ["Local install", "Choose its folder", "light"],
      ["Disc / ISO", "About 8 GB", "light"],
    ],
  },
  {
    name: "a Steam copy of 1.2 and a local copy chosen before",
    prepare: () => world.call("SaveSettings", { GameDir: path.join(world.sb, "games", "Skid 1.0") }),
    cards: [
      ["Steam", "Found · Skid 1.2", "light ok"],
      ["Local install", "1 found", "light ok"],
      ["Disc / ISO", "About 8 GB", "light"],
    ],
  },
];

for (const m of machines) {
  test(`step 1 with ${m.name}`, async () => {
    await m.prepare();
    const page = await world.open();
    await showing(page, "setup");
    assert.equal(await page.locator(".wizard .step").innerText(), "SET UP SKID · STEP 1 OF 2");
    assert.equal(await stepTitle(page), "Where is Skid installed?");
    assert.deepEqual(await cards(page), m.cards);
    await scan(page, `wizard-step1-${m.name.replaceAll(" ", "-")}`);
  });
}

test("only a Steam copy of 1.0: dimmed, the fix note, then fixed in Steam and set up", async () => {
  await world.makeGame(world.steamGame, "1.0");
  const page = await world.open();
  await showing(page, "setup");
  await card(page, "Steam").click();
  await atStep(page, "Skid in Steam");
  assert.deepEqual(await entries(page), [[steamCopy(), "Not Skid 1.2", false, false]]);
  assert.equal(
    await page.locator(".wizard .fix-note").innerText(),
    "In Steam, right-click Skid › Properties › Installed Files › Verify integrity of game files, then Check again.",
  );
  assert.equal(await styleOf(button(page, "Check again")), "b-ghost");
  assert.equal(await button(page, "Install").isDisabled(), true);
  await scan(page, "wizard-steam-old");

  // Steam repairs its copy; Check again finds it at 1.2 and chooses it.
  await world.makeGame(world.steamGame, "1.2");
  await button(page, "Check again").click();
  await page.locator(".wizard .text").getByText("Already Skid 1.2.", { exact: false }).waitFor();
  assert.deepEqual(await entries(page), [[steamCopy(), "Skid 1.2 · adds the Windows Patch", true, true]]);
  assert.equal(await button(page, "Check again").count(), 0);
  await button(page, "Install").click();
  await showing(page, "signin");
  await page.getByRole("status").getByText("Skid is set up, with the Windows Patch.").waitFor();
  const u = await world.call("Updates");
  assert.equal(u.gameInstalled && u.skidVersion === "1.2", true);
});

test("no Steam: Check again alone; a folder without the game refused; two local copies", async () => {
  rmSync(path.join(world.sb, "home", ".steam", "steam"));
  const page = await world.open();
  await showing(page, "setup");
  await card(page, "Steam").click();
  await atStep(page, "Skid isn't in Steam");
  assert.deepEqual(await page.locator(".wizard .actions button").allInnerTexts(), ["Check again"]);
  assert.equal(await styleOf(button(page, "Check again")), "b-primary");
  await scan(page, "wizard-steam-none");

  await button(page, "Back").click();
  await atStep(page, "Where is Skid installed?");
  await card(page, "Local install").click();
  await atStep(page, "Find your Skid folder");
  assert.equal(await styleOf(button(page, "Choose a folder")), "b-primary");
  await scan(page, "wizard-local-none");

  // A folder without Skid.exe, then a closed dialog: nothing changes.
  world.answer(path.join(world.sb, "discs"));
  await button(page, "Choose a folder").click();
  await banner(page).getByText("That folder has no Skid.exe; choose the folder Skid is installed in.").waitFor();
  await scan(page, "wizard-local-refused");
  world.answer("");
  await button(page, "Choose a folder").click();
  world.answer(path.join(games(), "Skid 1.0"));
  await button(page, "Choose a folder").click();
  await atStep(page, "Choose your Skid");
  // The refusal stays until dismissed.
  await banner(page).getByRole("button", { name: "Dismiss" }).click();
  assert.deepEqual(await entries(page), [
    [path.join(games(), "Skid 1.0"), "Skid 1.0 found, will update to 1.2 · adds the Windows Patch", true, true],
  ]);

  world.answer(path.join(games(), "Skid 1.2"));
  await button(page, "Choose a folder").click();
  await waitFor(async () => (await entries(page)).length === 2);
  assert.deepEqual(await entries(page), [
    [path.join(games(), "Skid 1.2"), "Skid 1.2 · adds the Windows Patch", true, true],
    [path.join(games(), "Skid 1.0"), "Skid 1.0 found, will update to 1.2 · adds the Windows Patch", true, false],
  ]);
  await scan(page, "wizard-local-two");

  await button(page, "Back").click();
  await atStep(page, "Where is Skid installed?");
  assert.deepEqual((await cards(page))[1], ["Local install", "2 found", "light ok"]);
  // Choosing the other copy, going back and coming again keeps it.
  await card(page, "Local install").click();
  await page.locator(".wizard .entry").nth(1).click();
  await button(page, "Back").click();
  await card(page, "Local install").click();
  await waitFor(async () => (await entries(page)).length === 2);
  assert.deepEqual((await entries(page)).map((e) => e[3]), [false, true]);
});

test("a folder Steam owns, chosen on the local step, moves to the Steam step, listed once", async () => {
  const page = await world.open();
  await showing(page, "setup");
  await card(page, "Local install").click();
  await atStep(page, "Find your Skid folder");
  for (let i = 0; i < 2; i++) {
    if (i === 1) {
      await button(page, "Back").click();
      await card(page, "Local install").click();
      await atStep(page, "Find your Skid folder");
    }
    world.answer(steamCopy());
    await button(page, "Choose a folder").click();
    await atStep(page, "Skid in Steam");
    assert.equal(await page.locator(".wizard .step").innerText(), "STEP 2 OF 2 · STEAM");
    assert.deepEqual(await entries(page), [[steamCopy(), "Skid 1.2 · adds the Windows Patch", true, true]]);
  }
  await scan(page, "wizard-steam-ok");
});

test("the disc: either dialog closed starts nothing; then an install from the disc folder", async () => {
  const page = await world.open();
  await showing(page, "setup");
  await card(page, "Disc / ISO").click();
  await atStep(page, "Install from your disc");
  assert.equal(await page.locator(".wizard .entry").count(), 0);
  await scan(page, "wizard-disc");

  const target = path.join(world.sandbox, "installed");
  mkdirSync(target);
  // The disc dialog closed; then the target dialog closed after Skid.iso.
  world.answer("");
  await button(page, "Disc drive or folder").click();
  world.answer(path.join(world.sb, "discs", "skid.iso"), "");
  await button(page, "Skid.iso").click();
  // Every answer so far was taken in order: the next install takes the next two.
  world.answer(path.join(world.sb, "discs", "Skid disc"), target);
  await button(page, "Disc drive or folder").click();
  await showing(page, "signin");
  // The work view stays until the new status is in: no wizard in between.
  assert.deepEqual(await viewsSeen(page), ["loading", "setup", "work", "signin"]);
  assert.equal(await banner(page).count(), 0);
  assert.equal(existsSync(path.join(target, "Skid.exe")), true);
  const u = await world.call("Updates");
  assert.deepEqual([u.gameInstalled, u.skidVersion, u.gameDir], [true, "1.2", target]);
});
