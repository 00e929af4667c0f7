// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The real window: the launcher in its WebKitGTK window under a virtual X
// display, against the fake world, reaches the ready view with its text at
// the size the page asks for. The screen is read with xwd (as bench/startup
// does) and kept as screenshots/window-ready.png beside the browser's
// pictures; the same view in Chromium is the measure.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { closeBrowser, showing, World } from "./world.js";
import { endWindow, signedInDisplay, startWindow, untilReady } from "./desktop.js";
import { png, readPng, readyTextSizes } from "./screen.js";

// The share of the window's 960 × 600 pixels that are light (each channel
// above 200): text alone is a small one.
function lightShare({ width, rgb }) {
  let light = 0;
  for (let y = 0; y < 600; y++)
    for (let x = 0; x < 960; x++) {
      const i = (y * width + x) * 3;
      if (rgb[i] > 200 && rgb[i + 1] > 200 && rgb[i + 2] > 200) light++;
    }
  return light / (960 * 600);
}

// Drawn by two engines, a text's size may differ by a pixel or a few per cent.
function near(window, chromium, what) {
  const slack = Math.max(1, chromium * 0.05);
  assert.ok(Math.abs(window - chromium) <= slack, `${what}: ${window} px in the window, ${chromium} px in Chromium`);
}

test("the WebKitGTK window reaches the ready view with its text as large as in Chromium", async () => {
  const world = await World.start();
  let xvfb, window, screen;
  const shots = path.join(import.meta.dirname, "screenshots");
  try {
    // Set up and signed in through the browser shell, which then quits.
    xvfb = await signedInDisplay(world);
    window = startWindow({ ...world.env, DISPLAY: xvfb.display });
    // The first picture of the ready view: the text must be at its size from
    // the start, not only once the page's motion has ended.
    // Until then the window shows its own dark colour, never a light one.
    let lightest = 0;
    await untilReady(window, xvfb.display, (s) => {
      screen = s;
      lightest = Math.max(lightest, lightShare(s));
    });
    assert.ok(lightest < 0.5, `a frame ${Math.round(lightest * 100)} % light before the ready view`);
    mkdirSync(shots, { recursive: true });
    writeFileSync(path.join(shots, "window-ready.png"), png(screen));
    const drawn = readyTextSizes(screen);
    screen = null;
    await endWindow(window);

    await world.launch();
    const page = await world.open();
    await showing(page, "ready");
    const measure = readyTextSizes(readPng(await page.screenshot()));
    assert.ok(measure.play.width > 40 && measure.status.width > 100, `Chromium's text found: ${JSON.stringify(measure)}`);
    near(drawn.play.width, measure.play.width, "PLAY's width");
    near(drawn.play.height, measure.play.height, "PLAY's height");
    near(drawn.status.width, measure.status.width, "the status line's width");
    near(drawn.status.height, measure.status.height, "the status line's height");
  } finally {
    // What the window showed when it didn't get there.
    if (screen) writeFileSync(path.join(shots, "window-failed.png"), png(screen));
    await endWindow(window);
    xvfb?.x.kill();
    await world.close();
    await closeBrowser();
  }
});
