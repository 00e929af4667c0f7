// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { render } from "svelte/server";
import { describe, expect, test } from "vitest";
import FilesFooter from "./FilesFooter.svelte";
import FilesList from "./FilesList.svelte";
import type { FileCheck, Install } from "../records";
import type { WizardSource } from "./types";
import Wizard from "./Wizard.svelte";

const inst = (dir: string, steam: boolean, version: string, patch = ""): Install => ({ dir, steam, version, patch });
const noop = () => {};

// The text a player sees, white space collapsed, with icons as [name].
function visible(html: string): string {
  return html
    .replace(/<svg[^>]*class="lucide lucide-([a-z0-9-]+)[^]*?<\/svg>/g, "[$1] ")
    .replace(/<!--.*?-->|<\/?b( [^>]*)?>/g, "")
    .replace(/<[^>]+>/g, " ")
    .replace(/&amp;/g, "&")
    .replace(/&#39;/g, "'")
    .replace(/\s+/g, " ")
    .trim();
}

function wizard(source: WizardSource, installs: Install[], chosenDir = "") {
  return render(Wizard, {
    props: { installs, source, chosenDir, onsource: noop, onback: noop, onaction: noop },
  }).body;
}

describe("wizard", () => {
  test("step 1 with only a Steam 1.0 copy", () => {
    expect(visible(wizard("", [inst("/steam/Skid", true, "1.0")]))).toBe(
      "Set up Skid · Step 1 of 2 Where is Skid installed? " +
        "The Launcher brings it up to Skid 1.2 if needed and adds the Windows Patch (online play, LAN and game fixes). " +
        "[gamepad-2] Steam Skid from your Steam library Found · not 1.2 " +
        "[folder-open] Local install Skid installed in a folder on this PC Choose its folder " +
        "[disc] Disc / ISO Install from the disc or Skid.iso About 8 GB",
    );
  });

  test("the Steam step with only an old copy: dimmed, fix note, ghost Check again, Install off", () => {
    const html = wizard("steam", [inst("/steam/Skid", true, "1.0")]).replace(/<!--.*?-->/g, "");
    expect(visible(html)).toBe(
      "[chevron-left] Back Step 2 of 2 · Steam Skid in Steam /steam/Skid Not Skid 1.2 " +
        "In Steam, right-click Skid › Properties › Installed Files › Verify integrity of game files, then Check again. " +
        "[refresh-cw] Check again [download] Install",
    );
    expect(html).toMatch(/class="entry[^"]* dim[^"]*"/);
    expect(html).toMatch(/<input type="radio"[^>]*disabled/);
    expect(html).toMatch(/<button[^>]*class="b-ghost[ "][^>]*>(<!--[^>]*-->|\s)*<svg[^>]*lucide-refresh-cw/);
    expect(html).toMatch(/<button[^>]*class="b-primary[ "][^>]*disabled[^>]*>\s*<svg[^>]*lucide-download/);
    expect(html).toContain('role="radiogroup" aria-label="Skid in Steam"');
  });

  test("two local copies: the chosen one checked", () => {
    const a = inst("/games/A", false, "1.0");
    const b = inst("/games/B", false, "1.2", "1.3");
    const html = wizard("local", [a, b], a.dir);
    expect(visible(html)).toContain(
      "/games/A Skid 1.0 found, will update to 1.2 · adds the Windows Patch " +
        "/games/B Skid 1.2 · Windows Patch 1.3 installed [folder-open] Choose a folder [download] Install",
    );
    expect(html).toMatch(/value="\/games\/A"[^>]*checked/);
    expect(html).not.toMatch(/value="\/games\/B"[^>]*checked/);
  });

  test("the disc step has no list", () => {
    const html = wizard("disc", [inst("/games/A", false, "1.0")]);
    expect(html).not.toContain("radiogroup");
    expect(visible(html)).toContain("[folder-open] Disc drive or folder [disc] Skid.iso");
  });
});

describe("files view", () => {
  const check = (over: Partial<FileCheck>): FileCheck => ({
    bad: ["Skid.exe", "data/cars.pak", "data/tracks/uk.pak"],
    source: "",
    disc: "",
    steam: false,
    online: false,
    ...over,
  });
  const footer = (c: FileCheck) =>
    visible(render(FilesFooter, { props: { check: c, ondismiss: noop, onaction: noop } }).body);

  test.each([
    ["three bad, no source", check({}), "3 damaged or missing Not now [folder-open] Choose the disc [disc] Choose Skid.iso"],
    ["one bad, online", check({ bad: ["Skid.exe"], online: true }), "1 damaged or missing Not now [wrench] Repair"],
    ["Steam", check({ steam: true }), "3 damaged or missing Done [wrench] Verify in Steam"],
  ])("footer: %s", (_, c, want) => {
    expect(footer(c)).toBe(want);
  });

  test("the bad paths, one per line", () => {
    const html = render(FilesList, { props: { bad: ["Skid.exe", "data/<odd>.pak"] } }).body;
    expect([...html.matchAll(/<li[^>]*>([^<]*)<\/li>/g)].map((m) => m[1])).toEqual(["Skid.exe", "data/&lt;odd>.pak"]);
  });
});
