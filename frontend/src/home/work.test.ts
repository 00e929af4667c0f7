// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, it } from "vitest";
import { percent, workTitle } from "./work";

describe("percent", () => {
  it.each([
    [null, 0],
    [0, 0],
    [0.125, 13],
    [0.124, 12],
    [0.5, 50],
    [0.995, 100],
    [1, 100],
  ])("%j gives %i", (frac, want) => {
    expect(percent(frac === null ? null : { frac, stage: "" })).toBe(want);
  });
});

describe("workTitle", () => {
  const check = { bad: ["a"], source: "", disc: "", steam: false, online: true };
  it.each([
    ["game", null, "Installing the Windows Patch"],
    ["setup", null, "Setting up Skid"],
    ["data", null, "Installing Skid"],
    ["data", check, "Repairing Skid"],
    ["launcher", null, "Updating Skid LAN CE Launcher"],
    ["check", null, "Checking game files"],
    ["play", null, ""],
    ["", null, ""],
  ])("%s (check held: %j)", (busy, fileCheck, want) => {
    expect(workTitle(busy, fileCheck)).toBe(want);
  });
});
