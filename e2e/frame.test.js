// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The frame around the views end to end: PLAY waits while the game runs,
// the footer bar keeps one height whatever view it holds, and the feed's
// port is checked where it is typed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { shoot, showing, worldPerTest } from "./world.js";
import { waitFor } from "./page.js";

let world;
worldPerTest((w) => (world = w));

const ann = { id: 11, username: "Ann" };
const cup = { id: 7, name: "Brighton Cup", starts_on: "2025-06-01", ends_on: "2025-06-30" };
const play = (page) => page.getByRole("button", { name: "PLAY", exact: true });
// The settings sheet open at the game-state feed, the game set up.
async function feedPane() {
  await world.setUpGame();
  const page = await world.open();
  await showing(page, "signin");
  await page.getByRole("button", { name: "Settings" }).click();
  await showing(page, "settings");
  await page.locator("#tab-feed").click();
  return page;
}
const footerHeight = (page) => page.locator("footer").evaluate((f) => f.getBoundingClientRect().height);

test("while Skid runs the ready view says so and PLAY waits; once it ends PLAY is back", async () => {
  await world.setUpGame();
  await world.online("options", { game_accounts: [ann], events: [cup], default_event_id: 7 });
  await world.call("SignIn");
  const page = await world.open();
  await showing(page, "ready");
  assert.equal(await play(page).isEnabled(), true);

  const stop = await world.runFakeGame();
  try {
    await page.locator("footer").getByText("Skid is running").waitFor();
    assert.equal(await play(page).isDisabled(), true);
    await shoot(page, "ready-running");
  } finally {
    await stop();
  }
  await page.locator("footer").getByText("Skid is running").waitFor({ state: "detached" });
  await waitFor(async () => play(page).isEnabled());
  assert.match(await page.locator("footer").innerText(), /Game files installed/);
});

test("the footer bar has one height in every view that shows it", async () => {
  await world.setUpGame();
  world.host.holdFeed = true;
  const page = await world.open();
  const heights = {};
  await showing(page, "loading");
  heights.loading = await footerHeight(page);
  world.host.release();
  await showing(page, "signin");
  heights.signin = await footerHeight(page);
  await world.online("fault", { path: "/launcher/authorize", delay_ms: 5000 });
  await page.getByRole("button", { name: "Sign in with Discord" }).click();
  await page.locator("footer").getByText("Finish signing in with Discord in your browser").waitFor();
  heights.signinWaiting = await footerHeight(page);
  await world.online("options", { game_accounts: [], events: [], default_event_id: 0 });
  await showing(page, "noaccount");
  heights.noaccount = await footerHeight(page);
  await world.online("options", { game_accounts: [ann], events: [cup], default_event_id: 7 });
  await page.getByRole("button", { name: "Refresh" }).click();
  await showing(page, "ready");
  heights.ready = await footerHeight(page);
  await world.online("fault", { path: "*", status: 503 });
  await page.reload();
  await showing(page, "offline");
  heights.offline = await footerHeight(page);
  // A Windows Patch update at start, held half-way.
  await world.host.offerPatch("1.3.1");
  world.host.holdDownloads = true;
  await page.reload();
  await showing(page, "work");
  heights.work = await footerHeight(page);
  world.host.release();
  const want = heights.ready;
  assert.ok(want >= 96, `at least 96 px: ${want}`);
  assert.deepEqual(
    Object.entries(heights).filter(([, h]) => Math.abs(h - want) > 0.5),
    [],
    `every view's footer is ${want} px high`,
  );
});

test("the feed's port: marked while it is no port, saved as the number it spells", async () => {
  const page = await feedPane();
  await page.locator(".setting-row", { hasText: "Serve the feed" }).click();
  const port = page.locator("#set-StateFeedPort");
  for (const [typed, invalid] of [["0", true], ["65536", true], ["12ab", true], ["65535", false], [" 9100 ", false]]) {
    await port.fill(typed);
    assert.equal(await port.getAttribute("aria-invalid"), invalid ? "true" : null, `port ${JSON.stringify(typed)}`);
  }
  await page.getByRole("button", { name: "Save" }).click();
  await page.getByText("Saved. The game uses these next time it starts.").waitFor();
  assert.equal(await port.inputValue(), "9100");
  assert.equal((await world.call("Settings")).StateFeedPort, "9100");
});

test("the settings pane fades where it goes on: below while more rows follow, above once scrolled", async () => {
  const page = await feedPane();
  const pane = page.locator(".sheet .detail");
  assert.deepEqual(await pane.evaluate((d) => [d.hasAttribute("data-more"), d.scrollHeight > d.clientHeight]), [false, false]);
  // The feed on: its rows push "Save multiplayer races" out of sight.
  await page.locator(".setting-row", { hasText: "Serve the feed" }).click();
  await waitFor(async () => pane.evaluate((d) => d.hasAttribute("data-more")));
  assert.notEqual(await pane.evaluate((d) => getComputedStyle(d).maskImage), "none");
  await shoot(page, "settings-feed-scroll-hint");
  await page.locator(".setting-row", { hasText: "Save multiplayer races" }).scrollIntoViewIfNeeded();
  await waitFor(async () => pane.evaluate((d) => !d.hasAttribute("data-more") && d.hasAttribute("data-above")));
});

// WCAG's contrast of two sRGB colours.
function contrast([r1, g1, b1], [r2, g2, b2]) {
  const lum = (r, g, b) =>
    [r, g, b].map((c) => ((c /= 255) <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4)).reduce((s, c, i) => s + c * [0.2126, 0.7152, 0.0722][i], 0);
  const [a, b] = [lum(r1, g1, b1) + 0.05, lum(r2, g2, b2) + 0.05];
  return Math.max(a, b) / Math.min(a, b);
}

test("view titles stand out from the picture behind them (WCAG AA for large text, 3:1)", async () => {
  await world.setUpGame();
  await world.online("options", { game_accounts: [ann], events: [], default_event_id: 0 });
  const page = await world.open();
  const { readPng } = await import("./screen.js");
  for (const [view, arrange] of [
    ["signin", async () => {}],
    ["ready", async () => {
      await world.call("SignIn");
      await page.reload();
    }],
  ]) {
    await arrange();
    await showing(page, view);
    await page.waitForFunction(() => getComputedStyle(document.querySelector(".background .picture")).opacity === "1");
    // What lies behind the title's words: the title drawn without ink.
    const box = await page.locator("main h1").evaluate((h) => {
      h.style.setProperty("color", "transparent", "important");
      h.style.setProperty("text-shadow", "none", "important");
      const r = document.createRange();
      r.selectNodeContents(h);
      const b = r.getBoundingClientRect();
      return { x: Math.floor(b.x), y: Math.floor(b.y), width: Math.ceil(b.width), height: Math.ceil(b.height) };
    });
    const shot = readPng(await page.screenshot({ clip: box }));
    await page.locator("main h1").evaluate((h) => h.removeAttribute("style"));
    let worst = Infinity;
    for (let i = 0; i < shot.rgb.length; i += 3) worst = Math.min(worst, contrast([0xe9, 0xed, 0xf5], [shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]]));
    assert.ok(worst >= 3, `the ${view} view's title: ${worst.toFixed(2)}:1 at worst`);
  }
});

test("a button that has just appeared takes no pointer for 400 ms", async () => {
  await world.setUpGame();
  await world.online("options", { game_accounts: [ann], events: [cup], default_event_id: 7 });
  const page = await world.open();
  await showing(page, "signin");
  // When PLAY came, how it took the pointer then, and when it began to.
  await page.evaluate(() => {
    window.fresh = {};
    new MutationObserver((changes) => {
      for (const c of changes) {
        for (const n of c.addedNodes) {
          const button = n instanceof HTMLElement && (n.matches("button.play") ? n : n.querySelector("button.play"));
          if (!button) continue;
          window.fresh.added = performance.now();
          window.fresh.pointer = getComputedStyle(button).pointerEvents;
        }
        if (c.type === "attributes" && c.target.matches("button.play") && !c.target.hasAttribute("data-fresh"))
          window.fresh.taken = performance.now();
      }
    }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ["data-fresh"] });
  });
  await page.getByRole("button", { name: "Sign in with Discord" }).click();
  await showing(page, "ready");
  await waitFor(async () => (await page.evaluate(() => window.fresh.taken)) !== undefined);
  const { added, pointer, taken } = await page.evaluate(() => window.fresh);
  assert.equal(pointer, "none");
  // The observer stamps "added" when its callback runs, which is after the
  // page started the button's timer; on a busy machine that is a few ms late.
  assert.ok(taken - added >= 380, `taken after ${taken - added} ms`);
  assert.equal(await play(page).evaluate((b) => getComputedStyle(b).pointerEvents), "auto");
});
