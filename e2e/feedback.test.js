// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page under slow answers: finished work shows as finished while the
// update status is still on its way, every button that waits for an answer
// says so until it comes, damage found from the wizard is shown, and
// reduced motion leaves nothing moving.
import { test } from "node:test";
import assert from "node:assert/strict";
import { appendFileSync } from "node:fs";
import path from "node:path";
import { shoot, showing, worldPerTest } from "./world.js";
import { banner, card, viewsSeen, waitFor } from "./page.js";

let world;
worldPerTest((w) => (world = w));

const button = (page, name) => page.getByRole("button", { name, exact: true });
const feedAsked = () => world.host.waiting.length > 0;

// Notes, in the page, each label a button wears while marked busy.
async function noteBusyButtons(page) {
  await page.evaluate(() => {
    window.busyLabels = new Set();
    const note = () => document.querySelectorAll("button[aria-busy=true]").forEach((b) => window.busyLabels.add(`${b.innerText.trim()}${b.disabled ? " (disabled)" : ""}`));
    new MutationObserver(note).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
  });
}
const busyLabels = (page) => page.evaluate(() => [...window.busyLabels]);

// Sets up the Steam copy from the wizard with its download held half-way;
// the work view is showing when this returns.
async function setUpHeld(page) {
  await showing(page, "setup");
  await card(page, "Steam").click();
  world.host.holdDownloads = true;
  await button(page, "Install").click();
  await showing(page, "work");
}

test("a slow release feed after a set-up: the work ends at once and the wizard doesn't come back", async () => {
  const page = await world.open();
  await setUpHeld(page);
  // The set-up has read the feed; the update status after it waits for it.
  world.host.holdFeed = true;
  world.host.release({ feed: false });
  await showing(page, "signin");
  assert.equal(world.host.holdFeed, true, "the status reload is still held");
  await waitFor(async () => feedAsked());
  const seen = await viewsSeen(page);
  assert.deepEqual(seen.slice(seen.lastIndexOf("work")), ["work", "signin"], String(seen));
  assert.equal(await banner(page).count(), 0);
  world.host.release();
  await waitFor(async () => !feedAsked());
  await showing(page, "signin");
  assert.equal((await viewsSeen(page)).at(-1), "signin");
});

test("Cancel in the work view says it is cancelling until the work ends", async () => {
  const page = await world.open();
  await setUpHeld(page);
  await noteBusyButtons(page);
  await button(page, "Cancel").click();
  await showing(page, "setup");
  assert.deepEqual(await busyLabels(page), ["Cancelling… (disabled)"]);
  assert.equal(await banner(page).count(), 0, "a cancelled set-up says nothing");
});

test("Try again and Play offline show they are working until the answer", async () => {
  await world.setUpGame();
  await world.call("SignIn");
  await world.online("fault", { path: "*", status: 503, delay_ms: 1500 });
  const page = await world.open();
  await showing(page, "offline");
  await noteBusyButtons(page);

  await button(page, "Try again").click();
  const retry = page.locator("footer button", { hasText: "Try again" });
  assert.equal(await retry.getAttribute("aria-busy"), "true");
  assert.equal(await retry.isDisabled(), true);
  await shoot(page, "offline-retrying");
  await retry.and(page.locator(":enabled")).waitFor();
  assert.equal(await retry.getAttribute("aria-busy"), "false");

  await button(page, "Play offline").click();
  await waitFor(async () => (await busyLabels(page)).includes("Starting Skid… (disabled)"));
  await button(page, "Play offline").and(page.locator(":enabled")).waitFor();
  assert.deepEqual((await busyLabels(page)).toSorted(), ["Starting Skid… (disabled)", "Try again (disabled)"]);
});

test("Refresh and the wizard's Check again show they are working until the answer", async () => {
  await world.setUpGame();
  await world.online("options", { game_accounts: [], events: [], default_event_id: 0 });
  await world.call("SignIn");
  const page = await world.open();
  await showing(page, "noaccount");
  await noteBusyButtons(page);
  await world.online("fault", { path: "*", delay_ms: 1500 });
  await button(page, "Refresh").click();
  const refresh = page.locator("footer button", { hasText: "Refresh" });
  assert.deepEqual([await refresh.getAttribute("aria-busy"), await refresh.isDisabled()], ["true", true]);
  await refresh.and(page.locator(":enabled")).waitFor();

  // An old Steam copy: the Steam step offers Check again.
  await world.makeGame(world.steamGame, "1.0");
  await world.call("RemovePatch");
  await page.reload();
  await showing(page, "setup");
  await noteBusyButtons(page);
  await card(page, "Steam").click();
  await button(page, "Check again").click();
  await waitFor(async () => (await busyLabels(page)).includes("Check again (disabled)"));
  await button(page, "Check again").and(page.locator(":enabled")).waitFor();
});

test("Check files from the wizard shows the damage it found", async () => {
  await world.setUpGame();
  await world.call("RemovePatch");
  appendFileSync(path.join(world.steamGame, "cache", "boot.pak"), "damaged");
  const page = await world.open();
  await showing(page, "setup");
  await button(page, "Check files").click();
  await showing(page, "files");
  assert.equal(await page.locator("main h1").innerText(), "1 game file needs repair");
  assert.deepEqual(await page.locator("main .bad li").allInnerTexts(), ["game/cache/boot.pak"]);
  await shoot(page, "files-from-wizard");
  await button(page, "Done").click();
  await showing(page, "setup");
});

test("removing the Windows Patch shows the wizard at once, before the status reload answers", async () => {
  await world.setUpGame();
  const page = await world.open();
  await showing(page, "signin");
  world.host.holdFeed = true;
  await button(page, "Settings").click();
  await showing(page, "settings");
  await page.locator("#tab-folders").click();
  await button(page, "Remove…").click();
  await button(page, "Remove").click();
  await showing(page, "setup");
  await waitFor(async () => feedAsked());
  assert.equal(await page.getByText("Windows Patch installed").count(), 0);
  world.host.release();
});

test("reduced motion: nothing moves, views change at once", async () => {
  await world.setUpGame();
  world.host.holdFeed = true;
  const page = await world.open({ reducedMotion: "reduce" });
  await page.locator('main[data-view="loading"]').waitFor();
  // Every animation or transition the page starts from here on, with its timing.
  await page.evaluate(() => {
    window.motion = [];
    const look = () => {
      for (const a of document.getAnimations()) {
        const t = a.effect?.getTiming() ?? {};
        if (t.duration > 0 || t.delay > 0 || t.iterations === Infinity) {
          window.motion.push(`${a.constructor.name} ${a.animationName ?? a.transitionProperty ?? ""} on ${a.effect?.target?.className}`);
        }
      }
      requestAnimationFrame(look);
    };
    look();
  });
  world.host.release();
  await page.locator('main[data-view="signin"]').waitFor();
  await button(page, "Settings").click();
  await page.locator('main[data-view="settings"]').waitFor();
  assert.equal(await page.locator("main .content").count(), 1, "the old view went at once");
  await page.locator("#tab-feed").click();
  await button(page, "Back").click();
  await page.locator('main[data-view="signin"]').waitFor();
  await world.online("fault", { path: "/launcher/authorize", delay_ms: 3000 });
  await button(page, "Sign in with Discord").click();
  await page.getByText("Finish signing in with Discord in your browser").waitFor();
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  assert.deepEqual([...new Set(await page.evaluate(() => window.motion))], []);
  assert.deepEqual(
    await page.evaluate(() => ["--short", "--long"].map((v) => getComputedStyle(document.documentElement).getPropertyValue(v).trim())),
    ["0s", "0s"],
  );
});
