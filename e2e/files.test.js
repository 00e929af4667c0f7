// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Checking and repairing the game files end to end: the files view per kind
// of copy and number of bad files, and a repair followed by a new check.
import { test } from "node:test";
import assert from "node:assert/strict";
import { appendFileSync, readFileSync } from "node:fs";
import path from "node:path";
import { accessibilityFindings, build, shoot, showing, worldPerTest } from "./world.js";
import { banner, viewsSeen, waitFor } from "./page.js";

let world;
worldPerTest((w) => (world = w));

const damage = (dir, files) => files.forEach((f) => appendFileSync(path.join(dir, f), "damaged"));
const footer = (page) => page.locator("footer");
// The word that shows after a job, in the polite status region.
const notice = (page) => page.getByRole("status").filter({ hasText: /\S/ });
const steamAppId = () => readFileSync(path.join(build, "CMakeCache.txt"), "utf8").match(/^SKID_STEAM_APP_ID:STRING=(.*)$/m)[1];

const cases = [
  {
    name: "one bad file of the Steam copy",
    dir: () => world.steamGame,
    bad: ["cache/boot.pak"],
    title: "1 game file needs repair",
    text: "In Steam, use Properties › Installed Files › Verify integrity of game files.",
    footer: "1 damaged or missing Done Verify in Steam",
  },
  {
    name: "one bad file of the 1.2 update",
    dir: () => path.join(world.sb, "games", "Skid 1.2"),
    bad: ["cache/gamedata.pak"],
    title: "1 game file needs repair",
    text: "They're part of the Skid 1.2 update; the Launcher downloads it again.",
    footer: "1 damaged or missing Not now Repair",
    repair: (page) => page.getByRole("button", { name: "Repair" }).click(),
  },
  {
    name: "three bad files and no source",
    dir: () => path.join(world.sb, "games", "Skid 1.2"),
    bad: ["binkw32.dll", "english.txt", "cache/boot.pak"],
    title: "3 game files need repair",
    text: "Choose your disc or Skid.iso to copy them again.",
    footer: "3 damaged or missing Not now Choose the disc Choose Skid.iso",
    repair: async (page) => {
      // A closed dialog repairs nothing; then Skid.iso.
      world.answer("");
      await page.getByRole("button", { name: "Choose the disc" }).click();
      world.answer(path.join(world.sb, "discs", "skid.iso"));
      await page.getByRole("button", { name: "Choose Skid.iso" }).click();
    },
  },
];

for (const c of cases) {
  test(`files view: ${c.name}`, async () => {
    await world.call("SetUp", c.dir());
    await world.call("SignIn");
    damage(c.dir(), c.bad);
    const page = await world.open();
    await showing(page, "ready");
    await page.getByRole("button", { name: "Check files" }).click();
    await showing(page, "files");
    assert.equal(await page.locator("main h1").innerText(), c.title);
    assert.equal(await page.locator("main .sub").innerText(), c.text);
    const listed = await page.locator("main .bad li").allInnerTexts();
    assert.deepEqual(listed.toSorted(), c.bad.map((f) => `game/${f}`).toSorted());
    assert.equal((await footer(page).innerText()).replace(/\s+/g, " ").trim(), c.footer);
    const name = `files-${c.name.replaceAll(" ", "-")}`;
    await shoot(page, name);
    assert.deepEqual(await accessibilityFindings(page), [], `accessibility of ${name}`);

    if (!c.repair) {
      // Steam repairs its own copy: its file check of the game is asked for.
      const before = world.opened().length;
      await page.getByRole("button", { name: "Verify in Steam" }).click();
      await notice(page).getByText("Steam is checking Skid's files. Check them here again once it's done.").waitFor();
      await waitFor(async () => world.opened().length > before);
      assert.deepEqual(world.opened().slice(before), [`steam://validate/${steamAppId()}`]);
      await page.getByRole("button", { name: "Done" }).click();
      await showing(page, "ready");
      assert.match(await footer(page).innerText(), /Game files installed/);
      return;
    }
    await c.repair(page);
    // The repair, then a new check that finds nothing bad.
    await showing(page, "ready");
    const seen = await viewsSeen(page);
    assert.deepEqual(seen.slice(seen.lastIndexOf("files") + 1).filter((v) => v === "work").length >= 1, true, String(seen));
    assert.equal(await banner(page).count(), 0);
    assert.match(await footer(page).innerText(), /Game files checked/);
    assert.equal(await notice(page).innerText(), "Game files repaired.");
    await shoot(page, `${name}-repaired`);
  });
}
