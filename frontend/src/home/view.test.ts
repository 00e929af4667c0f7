// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, it } from "vitest";
import { state, updates } from "./fixtures";
import { currentView, setUpDone, type ViewInput } from "./view";

const base: ViewInput = { settingsOpen: false, state: state(), updates: updates(), busy: "", fileCheck: null };
const check = (bad: string[]) => ({ bad, source: "", disc: "", steam: false, online: false });

describe("currentView: the first rule that holds", () => {
  it.each<[string, Partial<ViewInput>, string]>([
    ["settings open wins over everything", { settingsOpen: true, state: null, busy: "game" }, "settings"],
    ["no state yet", { state: null }, "loading"],
    ["no update status yet", { updates: null }, "loading"],
    ["neither record yet, even while busy", { state: null, updates: null, busy: "game" }, "loading"],
    ["patch update running", { busy: "game" }, "work"],
    ["file check running", { busy: "check" }, "work"],
    ["set-up running with nothing set up", { busy: "setup", updates: updates({ gameInstalled: false }) }, "work"],
    ["repair running", { busy: "data" }, "work"],
    ["launcher update running", { busy: "launcher" }, "work"],
    ["signing in keeps the home view", { busy: "signin", state: state({ signedIn: false }) }, "signin"],
    ["playing keeps the home view", { busy: "play" }, "ready"],
    ["no Windows Patch", { updates: updates({ gameInstalled: false }) }, "setup"],
    ["a 1.0 game", { updates: updates({ skidVersion: "1.0" }) }, "setup"],
    ["set up but no game folder", { updates: updates({ gameData: false }) }, "data"],
    ["bad files found", { fileCheck: check(["Skid.exe"]) }, "files"],
    ["a check with no bad files", { fileCheck: check([]) }, "ready"],
    ["bad files found with the patch removed", { updates: updates({ gameInstalled: false }), fileCheck: check(["a"]) }, "files"],
    ["a clean check with the patch removed", { updates: updates({ gameInstalled: false }), fileCheck: check([]) }, "setup"],
    ["bad files but no game folder", { updates: updates({ gameData: false }), fileCheck: check(["a"]) }, "data"],
    ["signed out", { state: state({ signedIn: false }) }, "signin"],
    ["signed out beats bad files? no: files first", { state: state({ signedIn: false }), fileCheck: check(["a"]) }, "files"],
    ["offline", { state: state({ offline: true }) }, "offline"],
    ["Game Accounts", {}, "ready"],
    ["no Game Accounts", { state: state({ gameAccounts: [] }) }, "noaccount"],
    ["Game Accounts sent as null", { state: state({ gameAccounts: null }) }, "noaccount"],
  ])("%s", (_name, over, want) => {
    expect(currentView({ ...base, ...over })).toBe(want);
  });
});

describe("setUpDone", () => {
  it.each([
    [updates(), true],
    [updates({ gameInstalled: false }), false],
    [updates({ skidVersion: "unknown" }), false],
    [updates({ skidVersion: "" }), false],
    [null, false],
  ])("%#", (u, want) => expect(setUpDone(u)).toBe(want));
});
