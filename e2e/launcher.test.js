// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Drives the real launcher in Chromium through its browser shell: the page
// loads and its bound calls come back, and a second start's launch link
// reaches the page as an event.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";
import { chromiumOptions } from "./world.js";

const launcher = path.resolve(
  process.env.SKID_LAUNCHER ?? path.join(import.meta.dirname, "..", "build", "skid-launcher"),
);

let sandbox, env, first, firstLog = "", address, context, page;

// A home, data and runtime folder of its own, so the launcher neither sees
// nor touches the user's, and the single-instance channel is private.
function privateEnv(root) {
  const dirs = { HOME: "home", APPDATA: "appdata", XDG_RUNTIME_DIR: "runtime", XDG_CONFIG_HOME: "home/.config" };
  const out = { ...process.env };
  for (const [name, dir] of Object.entries(dirs)) {
    out[name] = path.join(root, dir);
    mkdirSync(out[name], { recursive: true });
  }
  chmodSync(out.XDG_RUNTIME_DIR, 0o700);
  delete out.SKID_EVENT_URL;
  // Nothing in these tests may open a browser of the system's.
  out.BROWSER = "/bin/false";
  return out;
}

function firstLine(child, ms) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no address within ${ms} ms; stderr: ${firstLog}`)), ms);
    createInterface({ input: child.stdout }).once("line", (line) => {
      clearTimeout(timer);
      resolve(line);
    });
    child.once("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`the launcher ended with ${code} before printing its address; stderr: ${firstLog}`));
    });
  });
}

function run(args, ms) {
  return new Promise((resolve, reject) => {
    const child = spawn(launcher, args, { env, stdio: ["ignore", "pipe", "pipe"] });
    let output = "";
    child.stdout.on("data", (d) => (output += d));
    child.stderr.on("data", (d) => (output += d));
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`${args.join(" ")} still ran after ${ms} ms: ${output}`));
    }, ms);
    child.once("exit", (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, output });
    });
  });
}

before(async () => {
  sandbox = mkdtempSync(path.join(tmpdir(), "skid-e2e-"));
  env = privateEnv(sandbox);
  first = spawn(launcher, ["--browser"], { env, stdio: ["ignore", "pipe", "pipe"] });
  first.stderr.on("data", (d) => (firstLog += d));
  address = await firstLine(first, 30_000);

  context = await chromium.launchPersistentContext(path.join(sandbox, "chromium"), chromiumOptions);
  // Nothing leaves 127.0.0.1 (the page asks for the built-in site's picture).
  await context.route((url) => url.hostname !== "127.0.0.1", (route) => route.abort());
  page = context.pages()[0] ?? (await context.newPage());
});

after(async () => {
  await context?.close();
  if (first && first.exitCode === null) {
    const ended = new Promise((r) => first.once("exit", r));
    first.kill("SIGTERM");
    await ended;
  }
  if (sandbox) rmSync(sandbox, { recursive: true, force: true });
});

test("the first line is the page's loopback address with a fresh token", () => {
  assert.match(address, /^http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]{32,}$/);
});

test("the page loads and shows the view its bound calls lead to", async () => {
  await page.goto(address);
  assert.equal(await page.title(), "Skid LAN CE Launcher");
  // No game anywhere in this private home: set-up is needed once both
  // records have come back.
  await page.locator('main[data-view="setup"]').waitFor({ timeout: 30_000 });
});

test("a second start hands its launch link to the running launcher", async () => {
  // The page reloads the state when the link arrives.
  const reload = page.waitForRequest(
    (req) => req.url().endsWith("/bridge/call") && JSON.parse(req.postData() ?? "{}").method === "State",
    { timeout: 15_000 },
  );
  const second = await run(["skid://launch?event=42"], 30_000);
  assert.equal(second.code, 0, `second start: ${second.output}`);
  await reload;
});

test("bridge calls without the token are refused", async () => {
  const status = await page.evaluate(async () => {
    const res = await fetch("/bridge/call", {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Bridge-Token": "0".repeat(64) },
      body: JSON.stringify({ id: 1, method: "Settings", args: [] }),
    });
    return res.status;
  });
  assert.equal(status, 403);
});
