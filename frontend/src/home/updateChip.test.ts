// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { render } from "svelte/server";
import { describe, expect, it } from "vitest";
import { Launcher } from "../launcher.svelte";
import type { Api } from "../records";
import { state, updates } from "./fixtures";
import Header from "./Header.svelte";
import type { Busy } from "./view";

// The launcher update chip: only a release build is offered an update, so
// its flow runs here against a stubbed bridge.

const noop = () => {};
function header(launcherUpdate: string, busy: Busy, settingsOpen: boolean): string {
  return render(Header, {
    props: {
      settingsOpen,
      busy,
      launcherUpdate,
      showCheckFiles: false,
      user: null,
      onupdate: noop,
      onopensite: noop,
      oncheckfiles: noop,
      onsettings: noop,
      onback: noop,
      onsignout: noop,
    },
  }).body.replace(/<!--.*?-->/g, "");
}

describe("the chip", () => {
  it.each<[string, string, Busy, boolean, boolean]>([
    ["an update on offer, idle", "1.1.0", "", false, true],
    ["nothing on offer", "", "", false, false],
    ["while work runs", "1.1.0", "check", false, false],
    ["with the sheet open", "1.1.0", "", true, false],
  ])("%s", (_name, offer, busy, open, shown) => {
    const html = header(offer, busy, open);
    expect(html.includes('class="chip')).toBe(shown);
    if (shown) expect(html.replace(/<[^>]+>/g, " ").replace(/\s+/g, " ")).toContain("Launcher 1.1.0 is ready Update");
  });
});

// A launcher whose UpdateLauncher ends as the test says, once released.
async function world(end: "fails" | "cancelled") {
  let release!: () => void;
  const held = new Promise<void>((r) => (release = r));
  const api = new Proxy({} as Api, {
    get: (_t, name: string) => {
      if (name === "UpdateLauncher")
        return async () => {
          await held;
          if (end === "fails") throw new Error("the installer's download doesn't match its checksum");
        };
      if (name === "Updates") return async () => updates({ launcherUpdate: "1.1.0" });
      if (name === "State") return async () => state();
      return async () => null;
    },
  });
  const l = new Launcher(api);
  await l.loadState();
  await l.loadUpdates();
  return { l, release };
}

describe("pressing it", () => {
  it.each([
    ["a failure shows in the banner", "fails" as const, "the installer's download doesn't match its checksum"],
    ["a cancel ends it silently", "cancelled" as const, ""],
  ])("%s", async (_name, end, banner) => {
    const { l, release } = await world(end);
    const done = l.updateLauncher();
    expect([l.busy, l.view]).toEqual(["launcher", "work"]);
    if (end === "cancelled") l.cancelWork();
    release();
    await done;
    expect([l.busy, l.view, l.errorText]).toEqual(["", "ready", banner]);
  });
});
