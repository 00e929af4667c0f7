// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Small helpers for reading the launcher's page in the end-to-end tests.

export const banner = (page) => page.locator(".banner");

// A source card of the wizard's first step, by its title.
export const card = (page, title) => page.locator(".wizard .card").filter({ has: page.getByText(title, { exact: true }) });

export const stepTitle = (page) => page.locator(".wizard h2").last().innerText();

// Waits until no motion runs but the endless pulse and sweep, and only one
// wizard step is on screen.
export async function settled(page) {
  await page.waitForFunction(
    () =>
      document.querySelectorAll(".wizard .step-content").length <= 1 &&
      document.getAnimations().every((a) => a.effect?.getTiming().iterations === Infinity || a.playState !== "running"),
    null,
    { timeout: 30_000 },
  );
}

// Polls a condition until it holds (30 s at most).
export async function waitFor(condition, ms = 30_000) {
  const until = Date.now() + ms;
  let last;
  while (!(await condition().catch((e) => ((last = e), false)))) {
    if (Date.now() > until) throw new Error(`condition not met within ${ms} ms: ${condition}${last ? `; ${last}` : ""}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Waits for the wizard's step with this title, settled.
export async function atStep(page, title) {
  await waitFor(async () => (await stepTitle(page)) === title);
  await settled(page);
}

// A button's style: "b-primary", "b-ghost", "b-quiet" or "b-discord".
export async function styleOf(button) {
  return (await button.getAttribute("class")).split(/\s+/).find((c) => /^b-/.test(c));
}

// The views shown since the page loaded, in order.
export const viewsSeen = (page) => page.evaluate(() => window.viewsSeen);
