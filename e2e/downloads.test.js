// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Downloads over a bad connection, end to end: a 40 MB Windows Patch set up
// through a release host that drops, stalls and ignores ranges, a set-up
// cancelled half-way and started again, and the work view's line of bytes,
// speed and time left.
//
// A development build takes its stall limit from SKID_DOWNLOAD_STALL_SECONDS:
// 2 s here instead of 30 s, so that a stall of two minutes is cut short by the
// same code that cuts a real one.
process.env.SKID_DOWNLOAD_STALL_SECONDS = "2";

import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { shoot, showing, worldPerTest } from "./world.js";
import { card, waitFor } from "./page.js";

let world;
worldPerTest((w) => (world = w));

const MB = 1 << 20;
const version = "1.3.1";
const record = () => readFileSync(path.join(world.steamGame, "skid-windows-patch.txt"), "utf8");

// The "progress" events the launcher sends while `fn` runs, read from the
// browser shell's event stream as the page reads them.
async function progressDuring(fn) {
  const token = new URL(world.address).hash.replace(/^#token=/, "");
  const stop = new AbortController();
  const res = await fetch(new URL(`/bridge/events?token=${token}`, world.address), { signal: stop.signal });
  const events = [];
  const reading = (async () => {
    const decoder = new TextDecoder();
    let text = "";
    try {
      for await (const chunk of res.body) {
        text += decoder.decode(chunk, { stream: true });
        let end;
        while ((end = text.indexOf("\n\n")) >= 0) {
          const line = text.slice(0, end).split("\n").find((l) => l.startsWith("data: "));
          text = text.slice(end + 2);
          if (!line) continue;
          const m = JSON.parse(line.slice(6));
          if (m.event === "progress") events.push(m.data);
        }
      }
    } catch {
      // stopped
    }
  })();
  try {
    await fn();
  } finally {
    stop.abort();
    await reading;
  }
  return events;
}

const cases = [
  { name: "a drop every 5 MB", flaky: { dropEvery: 5 * MB } },
  { name: "a stall of two minutes", flaky: { stallAt: 17 * MB, stallFor: 120_000 } },
  { name: "a host that answers 200 after a drop", flaky: { dropEvery: 5 * MB, drops: 1, ignoreRange: true } },
];

for (const c of cases) {
  test(`a 40 MB Windows Patch sets up through ${c.name}`, async () => {
    await world.host.offerBigPatch(version, 40);
    world.host.flaky = c.flaky;
    world.host.sent = 0;
    const started = Date.now();
    const events = await progressDuring(() => world.setUpGame());
    assert.match(record(), new RegExp(`^${version.replaceAll(".", "\\.")}\\n`), "the patch is installed");
    assert.ok(world.host.sent <= 1.35 * world.host.size, `fetched ${world.host.sent} of ${world.host.size}`);
    assert.ok(Date.now() - started < 60_000, "the stall did not hold the set-up for its length");

    const label = `Downloading the Windows Patch ${version}`;
    const bytes = events.filter((e) => e[1] === label && e[2]);
    assert.ok(bytes.length > 10, "the download's events carry bytes");
    for (const [frac, , t] of bytes) {
      assert.equal(t.total, world.host.size);
      assert.ok(Math.abs(frac - (t.bytes * 0.9) / t.total) < 1e-9, "the fraction keeps its rule");
    }
    assert.equal(bytes.at(-1)[2].bytes, world.host.size);
    if (!c.flaky.ignoreRange) assert.ok(bytes.some((e) => e[2].reconnecting), "a wait to reconnect is told");
    assert.deepEqual(events.at(-1)?.slice(0, 2), [1, label], "the final 1 keeps its label");
  });
}

test("a set-up cancelled half-way and started again fetches only the rest", async () => {
  await world.host.offerBigPatch(version, 40);
  world.host.flaky = { stallAt: 20 * MB, stallFor: 120_000 };
  world.host.sent = 0;
  const setUp = world.setUpGame();
  await waitFor(async () => world.host.sent >= 20 * MB);
  await world.call("CancelWork");
  await setUp; // a cancelled set-up ends without an error
  const first = world.host.sent;

  world.host.flaky = {};
  world.host.sent = 0;
  world.host.ranged = 0;
  await world.setUpGame();
  assert.match(record(), /^1\.3\.1\n/);
  assert.equal(world.host.ranged, 1, "one request for the rest");
  assert.equal(world.host.sent, world.host.size - first, "only the rest");
});

test("the work view shows the bytes, the speed and the time left, and Reconnecting… while it waits", async () => {
  await world.host.offerBigPatch(version, 40);
  world.host.flaky = { stallAt: 25 * MB, stallFor: 120_000 };
  const page = await world.open();
  await showing(page, "setup");
  await card(page, "Steam").click();
  await page.getByRole("button", { name: "Install", exact: true }).click();
  await showing(page, "work");
  const detail = page.locator(".detail");
  await detail.filter({ hasText: /^\d+\.\d MB of \d+\.\d MB · \d+(\.\d)? [KMG]B\/s · about \d+ (s|min) left$/ }).waitFor();
  await shoot(page, "download-speed");
  // The stalled connection is dropped after 2 s; the host is busy for the
  // requests after it, so the launcher waits before each.
  world.host.flaky.fail = 503;
  await detail.filter({ hasText: /^\d+\.\d MB of \d+\.\d MB · Reconnecting…$/ }).waitFor();
  await shoot(page, "download-reconnecting");
  world.host.flaky.fail = 0;
  await showing(page, "signin");
  assert.match(record(), /^1\.3\.1\n/);
});
