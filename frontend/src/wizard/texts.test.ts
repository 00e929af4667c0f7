// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, test } from "vitest";
import type { RowItem } from "./buttons";
import { showFixNote, sourceCards, wizardActions, wizardHeading } from "./texts";
import type { Install } from "../records";

const inst = (dir: string, steam: boolean, version: string, patch = ""): Install => ({ dir, steam, version, patch });
const steam10 = inst("/steam/Skid", true, "1.0");
const steam12 = inst("/steam/Skid", true, "1.2");
const local10 = inst("/games/Skid", false, "1.0");
const local12 = inst("/games/Skid12", false, "1.2");

// A row as "label:style[!]" ("!" when disabled), the spacer as "|".
const row = (items: RowItem[]) =>
  items.map((b) => (b === "spacer" ? "|" : `${b.label}:${b.style}${b.big ? "+big" : ""}${b.disabled ? "!" : ""}`));

describe("source cards", () => {
  test.each([
    ["Steam 1.0 only", [steam10], ["fix", "Found · not 1.2"], ["", "Choose its folder"]],
    ["no Steam, two local copies", [local10, local12], ["", "Not found"], ["ok", "2 found"]],
    ["Steam 1.2 and one local copy", [steam10, steam12, local10], ["ok", "Found · Skid 1.2"], ["ok", "1 found"]],
  ] as const)("%s", (_, installs, steam, local) => {
    const cards = sourceCards([...installs]);
    expect(cards.map((c) => [c.light, c.found])).toEqual([steam, local, ["", "About 8 GB"]]);
  });
  test("titles, texts and icons", () => {
    expect(sourceCards([]).map((c) => [c.id, c.icon, c.title, c.text])).toEqual([
      ["steam", "gamepad-2", "Steam", "Skid from your Steam library"],
      ["local", "folder-open", "Local install", "Skid installed in a folder on this PC"],
      ["disc", "disc", "Disc / ISO", "Install from the disc or Skid.iso"],
    ]);
  });
});

describe("step 2 by case", () => {
  test.each([
    {
      name: "Steam 1.0 only",
      source: "steam",
      installs: [steam10],
      chosen: "",
      title: "Skid in Steam",
      text: "",
      fixNote: true,
      row: ["|", "Check again:ghost", "Install:primary!"],
    },
    {
      name: "Steam 1.2",
      source: "steam",
      installs: [steam12],
      chosen: steam12.dir,
      title: "Skid in Steam",
      text: "Already Skid 1.2. Install adds the Windows Patch: dinput8.dll and a patches folder next to Skid.exe.",
      fixNote: false,
      row: ["|", "Install:primary"],
    },
    {
      name: "no Steam",
      source: "steam",
      installs: [local10],
      chosen: "",
      title: "Skid isn't in Steam",
      text: "Install Skid from your Steam library, then Check again. Or go Back and choose Local install or Disc / ISO.",
      fixNote: false,
      row: ["|", "Check again:primary"],
    },
    {
      name: "two local copies",
      source: "local",
      installs: [local10, local12],
      chosen: local10.dir,
      title: "Choose your Skid",
      text: "Install brings it up to 1.2 if needed and adds the Windows Patch.",
      fixNote: false,
      row: ["Choose a folder:ghost", "|", "Install:primary"],
    },
    {
      name: "no local copy",
      source: "local",
      installs: [steam12],
      chosen: "",
      title: "Find your Skid folder",
      text: "Choose the folder Skid is installed in, the one with Skid.exe. Install brings it up to 1.2 if needed and adds the Windows Patch.",
      fixNote: false,
      row: ["|", "Choose a folder:primary"],
    },
    {
      name: "disc",
      source: "disc",
      installs: [local10],
      chosen: "",
      title: "Install from your disc",
      text: "Skid is installed into an empty folder you choose (about 8 GB), updated to 1.2 and given the Windows Patch.",
      fixNote: false,
      row: ["|", "Disc drive or folder:ghost", "Skid.iso:primary"],
    },
  ] as const)("$name", (c) => {
    const heading = wizardHeading(c.source, [...c.installs]);
    expect(heading.title).toBe(c.title);
    expect(heading.text).toBe(c.text);
    expect(showFixNote(c.source, [...c.installs])).toBe(c.fixNote);
    expect(row(wizardActions(c.source, [...c.installs], c.chosen))).toEqual(c.row);
  });
});

test.each([
  ["", "Set up Skid · Step 1 of 2", "Where is Skid installed?"],
  ["steam", "Step 2 of 2 · Steam", "Skid isn't in Steam"],
  ["local", "Step 2 of 2 · Local install", "Find your Skid folder"],
  ["disc", "Step 2 of 2 · Disc / ISO", "Install from your disc"],
] as const)("step line for %j", (source, step, title) => {
  expect(wizardHeading(source, [])).toMatchObject({ step, title });
});

test("step 1 text", () => {
  expect(wizardHeading("", []).text).toBe(
    "The Launcher brings it up to Skid 1.2 if needed and adds the Windows Patch (online play, LAN and game fixes).",
  );
});
