// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, test } from "vitest";
import { unloadable, type UnloadInput } from "./unload";

const idle: UnloadInput = { busy: "", reloading: "", settingsOpen: false, wizardSource: "", fileCheck: null };

describe("unloadable", () => {
  test.each<[string, Partial<UnloadInput>, boolean]>([
    ["idle on a home view", {}, true],
    ["signing in", { busy: "signin" }, false],
    ["starting the game", { busy: "play" }, false],
    ["installing the game update", { busy: "game" }, false],
    ["checking the files", { busy: "check" }, false],
    ["a reload from Refresh on its way", { reloading: "state" }, false],
    ["the settings sheet open", { settingsOpen: true }, false],
    ["a wizard source chosen", { wizardSource: "disc" }, false],
    ["a file check's findings on show", { fileCheck: { bad: ["a"], source: "", disc: "", steam: true, online: false } }, false],
    ["a clean file check's word", { fileCheck: { bad: [], source: "", disc: "", steam: true, online: false } }, true],
  ])("%s", (_, change, want) => {
    expect(unloadable({ ...idle, ...change })).toBe(want);
  });
});
