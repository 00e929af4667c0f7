// The real window: the launcher in its WebKitGTK window under a virtual X
// display, against the fake world, reaches the ready view. The screen is
// read with xwd (as bench/startup does) and kept as screenshots/window-ready.png
// beside the browser's pictures.
import { test } from "node:test";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { World } from "./world.js";
import { endWindow, signedInDisplay, startWindow, untilReady } from "./desktop.js";
import { png } from "./screen.js";

test("the WebKitGTK window reaches the ready view", async () => {
  const world = await World.start();
  let xvfb, window, screen;
  const shots = path.join(import.meta.dirname, "screenshots");
  try {
    // Set up and signed in through the browser shell, which then quits.
    xvfb = await signedInDisplay(world);
    window = startWindow({ ...world.env, DISPLAY: xvfb.display });
    await untilReady(window, xvfb.display, (s) => (screen = s));
    mkdirSync(shots, { recursive: true });
    writeFileSync(path.join(shots, "window-ready.png"), png(screen));
    screen = null;
  } finally {
    // What the window showed when it didn't get there.
    if (screen) writeFileSync(path.join(shots, "window-failed.png"), png(screen));
    await endWindow(window);
    xvfb?.x.kill();
    await world.close();
  }
});
