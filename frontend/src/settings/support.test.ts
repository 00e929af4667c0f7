// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, test } from "vitest";
import type { SupportReport } from "../records";
import { facts, reportText } from "./support";

const report: SupportReport = {
  version: "0.9.0",
  build: "release, Windows x64",
  system: "Windows 10.0.19045",
  webRuntime: "WebView2 Runtime 124.0.2478.80",
  dataDir: "%USERPROFILE%\\AppData\\Roaming\\Skid LAN CE",
  gameDir: "C:\\Games\\Skid",
  gameVersion: "1.2",
  patchVersion: "2.3.0",
  badFiles: 2,
  signedIn: true,
  crashFile: "",
  log: ["2026-12-18 04:00:00 start: version 0.9.0", "2026-12-18 04:00:01 SetUp started"],
};

describe("support report", () => {
  test.each<[string, Partial<SupportReport>, string, string]>([
    ["a check with bad files", {}, "Last file check", "2 bad files"],
    ["one bad file", { badFiles: 1 }, "Last file check", "1 bad file"],
    ["a clean check", { badFiles: 0 }, "Last file check", "Every file is as it should be"],
    ["no check yet", { badFiles: null }, "Last file check", "None since the launcher started"],
    ["no game folder", { gameDir: "" }, "Game folder", "None chosen"],
    ["no patch", { patchVersion: "" }, "Windows Patch", "Not installed"],
    ["signed out", { signedIn: false }, "Signed in", "No"],
    ["a crash", { crashFile: "%USERPROFILE%\\x.dmp" }, "Last crash", "%USERPROFILE%\\x.dmp"],
    ["the build", {}, "Launcher", "0.9.0 (release, Windows x64)"],
  ])("%s", (_, change, label, want) => {
    const got = facts({ ...report, ...change }).find((f) => f.label === label);
    expect(got?.value).toBe(want);
  });

  test("the text holds every fact, then the log's lines in order", () => {
    const text = reportText(report);
    for (const f of facts(report)) expect(text).toContain(`${f.label}: ${f.value}\n`);
    expect(text).toContain("The last 2 lines of launcher.log:\n");
    expect(text.indexOf("start: version")).toBeLessThan(text.indexOf("SetUp started"));
    expect(text.endsWith("SetUp started\n")).toBe(true);
  });
});
