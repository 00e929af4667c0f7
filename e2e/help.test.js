// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Help and About in the settings sheet end to end: after a set-up, a
// sign-in and a play, the Help section shows the facts a helper asks for,
// "Copy report" puts a report on the clipboard that names no token, launch
// code, player or home folder, and the launcher's log holds each step and
// none of those secrets; About shows the licence and the notices of every
// npm package bundled into the page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { accessibilityFindings, build, shoot, showing, worldPerTest } from "./world.js";
import { settled, waitFor } from "./page.js";

let world;
worldPerTest((w) => (world = w));

const pane = (page) => page.locator(".pane:not([hidden])");
const fact = (page, label) => page.locator(".facts dt", { hasText: label }).locator("xpath=following-sibling::dd[1]");

// The secrets and names a report or the log must never hold, by what they are.
function secrets(token, code) {
  return [
    ["the session token", token],
    ["the launch code", code],
    ["the player's name", "Ann Lee"],
    ["the home folder", world.env.HOME],
  ];
}

// The log stays on the player's machine and may hold their paths; a
// report, which they paste elsewhere, names no home folder either.
function assertHoldsNone(text, token, code, where, { paths = false } = {}) {
  for (const [what, value] of secrets(token, code)) {
    if (what === "the home folder" && !paths) continue;
    assert.equal(text.includes(value), false, `${where} holds ${what}`);
  }
  assert.doesNotMatch(text, /\bAnn\b/, `${where} names the player`);
  // The home folder's own name as a path element ("…/home/…").
  if (paths) assert.doesNotMatch(text, /[\/\\]home([\/\\]|$)/m, `${where} names the home folder`);
}

test("Help: the facts, Copy report without secrets, and a log of each step", async () => {
  const token = "token-e2e-7f3a9c21d4";
  await world.online("token", { token });
  await world.setUpGame();
  const page = await world.open();
  await showing(page, "signin");
  await page.getByRole("button", { name: "Sign in with Discord" }).click();
  await showing(page, "ready");
  await page.getByRole("button", { name: "PLAY" }).click();
  await waitFor(async () => existsSync(world.launched));
  const played = JSON.parse(readFileSync(world.launched, "utf8"));
  const code = played.args[played.args.indexOf("--launch-code") + 1];
  assert.match(code, /^launch-/);
  await page.getByRole("button", { name: "PLAY" }).waitFor();

  await page.getByRole("button", { name: "Settings" }).click();
  await showing(page, "settings");
  await page.getByRole("tab", { name: "Help" }).click();
  await fact(page, "Game version").waitFor();
  await settled(page);
  const want = {
    "Game folder": world.steamGame,
    "Game version": "1.2",
    "Signed in": "Yes",
    "Last crash": "None",
    "Last file check": "None since the launcher started",
  };
  for (const [label, value] of Object.entries(want)) assert.equal(await fact(page, label).innerText(), value, label);
  assert.match(await fact(page, "Windows Patch").innerText(), /^\d+\.\d+/);
  assert.match(await fact(page, "Launcher").innerText(), /development build \(development, Linux x64\)/);
  assert.match(await fact(page, "Web runtime").innerText(), /^WebKitGTK \d+\.\d+\.\d+$/);
  assert.equal(await fact(page, "Data folder").innerText(), path.join(world.env.APPDATA, "Skid LAN CE"));
  await shoot(page, "settings-help");
  assert.deepEqual(await accessibilityFindings(page), [], "accessibility of Help");

  await page.getByRole("button", { name: "Copy report" }).click();
  await page.getByRole("button", { name: "Copied" }).waitFor();
  const report = await page.evaluate(() => navigator.clipboard.readText());
  assert.match(report, /^Skid LAN CE Launcher support report\n/);
  assert.ok(report.includes(`\nGame folder: ${world.steamGame}\n`), report);
  // Paths in the home folder start with "~".
  assert.match(report, /starting Skid through the native Steam: ~\/\.steam\/steam\/steam\.exe/);
  assert.match(report, /^Signed in: Yes$/m);
  assertHoldsNone(report, token, code, "the report", { paths: true });

  // The log: each step, with its end, and none of the secrets.
  const log = readFileSync(path.join(world.env.APPDATA, "Skid LAN CE", "launcher.log"), "utf8");
  for (const step of [
    /start: version \(development build\), browser shell/,
    /system: .*; web runtime: WebKitGTK/,
    /SetUp started/,
    /download http:\/\/127\.0\.0\.1:\d+\/[^ ?]+\.zip: \d+ bytes/,
    /SetUp ended after \d+\.\d\d s: ok/,
    /SignIn ended after \d+\.\d\d s: ok/,
    /starting Skid through the native Steam/,
    /Play ended after \d+\.\d\d s: ok/,
  ])
    assert.match(log, step);
  assertHoldsNone(log, token, code, "the log");
  // The report carries the log's last lines.
  assert.match(report, /SetUp ended after/);
});

test("About: version, licence, source, and the notices of the page's packages", async () => {
  const page = await world.open();
  await showing(page, "setup");
  await page.getByRole("button", { name: "Settings" }).click();
  await showing(page, "settings");
  await page.getByRole("tab", { name: "About" }).click();
  const notices = pane(page).getByLabel("Third-party notices");
  await notices.waitFor();
  await settled(page);
  assert.match(await pane(page).innerText(), /GPL-3\.0-or-later/);
  const text = await notices.innerText();
  const bundled = JSON.parse(readFileSync(path.join(build, "page", "bundled-packages.json"), "utf8"));
  assert.ok(bundled.length >= 4, "the page bundles its npm packages");
  for (const p of bundled) assert.match(text, new RegExp(`^- ${p.name.replace(/[/.]/g, "\\$&")} ${p.version}: bundled in the page$`, "m"));
  await shoot(page, "settings-about");
  assert.deepEqual(await accessibilityFindings(page), [], "accessibility of About");
});
