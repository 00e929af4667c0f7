// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, test } from "vitest";
import { damagedLine, dismissLabel, filesText, filesTitle, repairButtons, sourceName } from "./files";
import type { FileCheck } from "../records";

const check = (over: Partial<FileCheck>): FileCheck => ({
  bad: ["Skid.exe"],
  source: "",
  disc: "",
  steam: false,
  online: false,
  ...over,
});

test.each([
  ["D:\\Discs\\Skid.iso", "Skid.iso"],
  ["/media/disc/Skid.iso", "Skid.iso"],
  ["D:\\Discs/mixed\\Skid.iso", "Skid.iso"],
  ["/media/cdrom", "cdrom"],
  ["E:\\", ""],
  ["/", ""],
  ["", ""],
])("sourceName(%j) is %j", (source, want) => {
  expect(sourceName(source)).toBe(want);
});

test.each([
  [1, "1 game file needs repair", "1 damaged or missing"],
  [3, "3 game files need repair", "3 damaged or missing"],
])("%d bad files", (n, title, footer) => {
  expect(filesTitle(n)).toBe(title);
  expect(damagedLine(n)).toBe(footer);
});

describe("filesText", () => {
  test.each([
    ["Steam first", check({ steam: true, source: "D:\\Skid.iso", online: true }),
      "In Steam, use Properties › Installed Files › Verify integrity of game files."],
    ["remembered source", check({ source: "D:\\Discs\\Skid.iso", online: true }), "They'll be copied again from Skid.iso."],
    ["a drive root names the drive", check({ source: "E:\\" }), "They'll be copied again from E:\\."],
    ["update files", check({ online: true }), "They're part of the Skid 1.2 update; the Launcher downloads it again."],
    ["nothing to copy from", check({}), "Choose your disc or Skid.iso to copy them again."],
  ])("%s", (_, c, want) => {
    expect(filesText(c)).toBe(want);
  });
});

describe("footer buttons", () => {
  test.each([
    ["Steam", check({ steam: true, online: true }), "Done", ["verifyInSteam"]],
    ["no source, not online", check({}), "Not now", ["repairFromFolder", "repairFromImage"]],
    ["remembered source", check({ source: "/media/disc" }), "Not now", ["repair"]],
    ["online", check({ online: true }), "Not now", ["repair"]],
  ])("%s", (_, c, dismiss, actions) => {
    expect(dismissLabel(c)).toBe(dismiss);
    expect(repairButtons(c).map((b) => (b === "spacer" ? b : b.action))).toEqual(actions);
  });
  test("the disc choices", () => {
    expect(repairButtons(check({}))).toEqual([
      { action: "repairFromFolder", label: "Choose the disc", style: "ghost", big: true, icon: "folder-open" },
      { action: "repairFromImage", label: "Choose Skid.iso", style: "primary", big: true, icon: "disc" },
    ]);
  });
});
