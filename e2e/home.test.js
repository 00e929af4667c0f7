// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The home screen end to end: the real launcher's browser shell against the
// fake world, in Chromium, each test in a world of its own. Every view is
// scanned for accessibility and kept as a 960 × 600 picture in screenshots/.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { accessibilityFindings, launcherPath, shoot, showing, worldPerTest } from "./world.js";

const run = promisify(execFile);
const ann = { id: 11, username: "Ann" };
const alt = { id: 12, username: "AnnAlt" };
const cup = { id: 7, name: "Brighton Cup", starts_on: "2025-06-01", ends_on: "2025-06-30" };
const sprint = { id: 8, name: "Night Sprint", starts_on: "2025-07-01", ends_on: "2025-07-02" };

let world;
worldPerTest((w) => (world = w));

async function checkView(page, view, name = view) {
  await showing(page, view);
  await shoot(page, name);
  assert.deepEqual(await accessibilityFindings(page), [], `accessibility of the ${view} view`);
}

const heading = (page) => page.locator("main h1");
const subLine = (page) => page.locator("main .sub");
const banner = (page) => page.getByRole("alert");

async function signedInWith(options) {
  await world.setUpGame();
  if (options) await world.online("options", options);
  await world.call("SignIn");
}

test("loading until both records arrive, then set-up when the game isn't set up", async () => {
  world.host.holdFeed = true; // `Updates` waits for the feed
  const page = await world.open();
  await checkView(page, "loading");
  assert.equal(await heading(page).innerText(), "Getting ready");
  assert.equal(await subLine(page).innerText(), "Checking for updates and your Skid Online sign-in.");
  assert.equal(await page.locator("main .heading").getAttribute("aria-busy"), "true");
  assert.equal(await page.title(), "Skid LAN CE Launcher");

  world.host.release();
  await checkView(page, "setup");
  assert.equal(await page.locator("footer").count(), 0, "no footer bar under the wizard");
});

test("sign in: one Game Account as text, two as a drop-down", async () => {
  await world.setUpGame();
  await world.online("options", { game_accounts: [ann], events: [cup], default_event_id: 7 });
  const page = await world.open();
  await checkView(page, "signin");
  assert.equal(await heading(page).innerText(), "Sign in to race online");
  assert.equal(await page.locator("main h1.long").count(), 0, "22 characters keep the normal size");
  await page.getByRole("button", { name: "Play offline" }).waitFor();

  await page.getByRole("button", { name: "Sign in with Discord" }).click();
  await showing(page, "ready");
  await shoot(page, "ready-one-account");
  assert.equal(await page.locator("footer select").count(), 1, "only the Event is a drop-down");
  assert.equal(await page.locator("footer .field .value").innerText(), "Ann");
  assert.equal(await heading(page).innerText(), "Brighton Cup");
  assert.equal(await subLine(page).innerText(), "1 – 30 Jun 2025 · Races you play here are uploaded to this Event");
  assert.equal(await page.locator("header .name").innerText(), "Ann Lee");

  await world.online("options", { game_accounts: [ann, alt], events: [cup, sprint], default_event_id: 7 });
  await page.getByRole("combobox", { name: "Event" }).selectOption({ label: "No Event" });
  assert.equal(await heading(page).innerText(), "Online play");
  await page.reload();
  await checkView(page, "ready");
  const account = page.getByRole("combobox", { name: "Game Account" });
  assert.deepEqual(await account.locator("option").allInnerTexts(), ["Ann", "AnnAlt"]);
  const event = page.getByRole("combobox", { name: "Event" });
  assert.deepEqual(await event.locator("option").allInnerTexts(), ["Brighton Cup", "Night Sprint", "No Event"]);
  assert.match(await page.locator("footer").innerText(), /Windows Patch installed[\s\S]*Game files installed/);

  await page.getByRole("button", { name: "Sign out" }).click();
  await showing(page, "signin");
});

test("a sign-in waits for the browser and can be cancelled", async () => {
  await world.setUpGame();
  // The browser takes its time on Skid Online's sign-in page.
  await world.online("fault", { path: "/launcher/authorize", delay_ms: 15_000 });
  const page = await world.open();
  await showing(page, "signin");
  await page.getByRole("button", { name: "Sign in with Discord" }).click();
  await page.locator("footer").getByText("Finish signing in with Discord in your browser").waitFor();
  await showing(page, "signin");
  await shoot(page, "signin-waiting");
  assert.equal(await page.getByRole("button", { name: "Settings" }).isDisabled(), true);

  // The browser's page went astray: the same address opens again.
  await waitFor(async () => world.opened().length === 1);
  await page.getByRole("button", { name: "Open the browser again" }).click();
  await waitFor(async () => world.opened().length === 2);
  const [first, again] = world.opened();
  assert.match(first, /\/launcher\/authorize\?/);
  assert.equal(again, first);

  await page.getByRole("button", { name: "Cancel" }).click();
  await page.getByRole("button", { name: "Sign in with Discord" }).waitFor();
  assert.equal(await banner(page).count(), 0, "a cancelled sign-in says nothing");
  assert.equal((await world.call("State")).signedIn, false);
});

test("offline: Try again and Play offline", async () => {
  await signedInWith();
  await world.online("fault", { path: "*", status: 503 });
  const page = await world.open();
  await checkView(page, "offline");
  assert.equal(await heading(page).innerText(), "Can't reach Skid Online");
  assert.match(await page.locator("footer").innerText(), /Skid Online unreachable/);
  // Signed in but unreachable: the badge has no name to show.
  assert.equal(await page.locator("header .initial").innerText(), "?");

  await page.getByRole("button", { name: "Play offline" }).click();
  await waitFor(() => existsSync(world.launched));
  const launched = JSON.parse(readFileSync(world.launched, "utf8"));
  assert.equal(launched.program, "steam.exe");
  assert.equal(launched.args.includes("--nickname"), false, "no nickname remembered yet");

  await world.online("reset");
  await page.getByRole("button", { name: "Try again" }).click();
  await showing(page, "ready");
});

test("no Game Account: make one, then refresh", async () => {
  await signedInWith({ game_accounts: [], events: [], default_event_id: 0 });
  const page = await world.open();
  await checkView(page, "noaccount");
  assert.equal(await heading(page).innerText(), "Make a Game Account");
  assert.match(await page.locator("footer").innerText(), /No Game Account yet/);
  await page.getByRole("button", { name: "Make a Game Account" }).waitFor();

  await world.online("options", { game_accounts: [ann], events: [], default_event_id: 0 });
  await page.getByRole("button", { name: "Refresh" }).click();
  await showing(page, "ready");
  assert.equal(await heading(page).innerText(), "Online play");
  assert.equal(await subLine(page).innerText(), "You're not in an Event, so races are not uploaded.");
});

test("PLAY starts the game with a launch code, reading STARTING meanwhile", async () => {
  await signedInWith();
  await world.online("fault", { path: "/api/launcher/launch-codes", delay_ms: 1500 });
  const page = await world.open();
  await showing(page, "ready");
  await page.getByRole("combobox", { name: "Game Account" }).selectOption({ label: "AnnAlt" });
  await page.getByRole("button", { name: "PLAY" }).click();
  const starting = page.getByRole("button", { name: "STARTING" });
  await starting.waitFor();
  assert.equal(await starting.isDisabled(), true);

  await waitFor(() => existsSync(world.launched));
  const launched = JSON.parse(readFileSync(world.launched, "utf8"));
  assert.equal(launched.program, "steam.exe");
  assert.deepEqual(launched.args.slice(0, 1), ["-applaunch"]);
  assert.equal(launched.args[2], "--launch-code");
  assert.match(launched.args[3], /^launch-/);
  const asked = (await world.requests()).filter((r) => r.path === "/api/launcher/launch-codes");
  assert.deepEqual(JSON.parse(asked.at(-1).body), { game_account_id: 12, event_id: 7 });
  await page.getByRole("button", { name: "PLAY" }).waitFor();
});

test("a Play failure stays in the banner after the state reload, until dismissed", async () => {
  await signedInWith();
  const page = await world.open();
  await showing(page, "ready");
  const message = "Launch codes are paused for maintenance.";
  await world.online("fault", {
    path: "/api/launcher/launch-codes",
    status: 409,
    body: JSON.stringify({ message }),
  });
  const sessions = await count("/api/launcher/launch-options");
  await page.getByRole("button", { name: "PLAY" }).click();
  await banner(page).getByText(message).waitFor();
  // The state is reloaded after Play; the banner outlives it.
  await waitFor(async () => (await count("/api/launcher/launch-options")) > sessions);
  await page.getByRole("button", { name: "PLAY" }).waitFor();
  assert.equal(await banner(page).innerText(), message);
  await showing(page, "ready");
  await shoot(page, "ready-error-banner");
  assert.deepEqual(await accessibilityFindings(page), []);

  await banner(page).getByRole("button", { name: "Dismiss" }).click();
  await banner(page).waitFor({ state: "detached" });
});

test("a Windows Patch release on offer is installed at start: the work view and Cancel", async () => {
  await world.setUpGame();
  await world.host.offerPatch("1.3.1");
  world.host.holdDownloads = true;
  const page = await world.open();
  await showing(page, "work");
  await heading(page).getByText("Downloading the Windows Patch 1.3.1").waitFor();
  assert.equal(await subLine(page).innerText(), "You can keep using your PC; this window shows progress.");
  const bar = page.getByRole("progressbar", { name: "Downloading the Windows Patch 1.3.1" });
  await page.waitForFunction(() => Number(document.querySelector("[role=progressbar]")?.getAttribute("aria-valuenow")) > 0);
  const value = await bar.getAttribute("aria-valuenow");
  assert.match(await page.locator("footer").innerText(), new RegExp(`Installing the Windows Patch[\\s\\S]*${value}%`));
  await checkView(page, "work");

  await page.getByRole("button", { name: "Cancel" }).click();
  await showing(page, "signin");
  assert.equal(await banner(page).count(), 0, "a cancelled update says nothing");

  // Next start, nothing held: the update runs through, and says so.
  world.host.release();
  await page.reload();
  await waitFor(async () => (await world.call("Updates")).gameUpdate === "");
  await showing(page, "signin");
  assert.equal(await banner(page).count(), 0);
  await page.getByRole("status").getByText("Windows Patch updated to 1.3.1.").waitFor();
});

test("a launch link to an Event the player can't join shows the notice, which outlives a silent refresh", async () => {
  await signedInWith({ game_accounts: [ann], events: [cup], default_event_id: 7 });
  const page = await world.open();
  await showing(page, "ready");
  const second = await run(launcherPath, ["skid://launch?event=99"], { env: world.env, timeout: 30_000 });
  assert.equal(second.stdout.trim(), "");
  const notice = page.locator("main .notice");
  await notice.getByText("That Event isn't open, or you aren't an Attendee of it.").waitFor();
  assert.equal(await heading(page).innerText(), "Brighton Cup");
  await shoot(page, "ready-notice");

  // A new Event comes up on the next silent refresh (window focus).
  await world.online("options", { game_accounts: [ann], events: [cup, sprint], default_event_id: 7 });
  await page.evaluate(() => window.dispatchEvent(new Event("focus")));
  await page.getByRole("combobox", { name: "Event" }).locator("option", { hasText: "Night Sprint" }).waitFor({ state: "attached" });
  assert.equal(await notice.innerText(), "That Event isn't open, or you aren't an Attendee of it.");
});

async function count(path) {
  return (await world.requests()).filter((r) => r.path === path).length;
}

// Polls a condition until it holds (30 s at most).
async function waitFor(condition, ms = 30_000) {
  const until = Date.now() + ms;
  while (!(await condition())) {
    if (Date.now() > until) throw new Error(`condition not met within ${ms} ms: ${condition}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
