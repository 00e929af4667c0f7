// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, test } from "vitest";
import { rowByKey } from "./rows";
import { hasChanges, loadValues, normaliseSelect, parseSwitch, sectionChanged, selectChoices } from "./values";

describe("parseSwitch", () => {
  test.each(["1", "yes", "On", "TRUE", "2", "-1", "+3", "5x", " 7", "007"])("%j is on", (text) => {
    expect(parseSwitch(text)).toBe(true);
  });
  test.each(["0", "", "off", "no", "false", "-0", "00", "x5", "one", " on", "0x1"])("%j is off", (text) => {
    expect(parseSwitch(text)).toBe(false);
  });
});

test.each([
  ["Relay", "Auto", "auto"],
  ["Relay", "OFF", "off"],
  ["Relay", "sometimes", "sometimes"],
  ["DrawDistance", "2.5", "2.5"],
  ["Bloom", "0", "0"],
])("select %s stored as %j loads as %j", (key, stored, want) => {
  expect(normaliseSelect(rowByKey(key), stored)).toBe(want);
});

describe("loadValues", () => {
  test("missing keys take the defaults", () => {
    expect(loadValues({})).toEqual({
      LobbyServerURL: "",
      Relay: "auto",
      Offline: false,
      DrawDistance: "",
      Bloom: "",
      SkipIntro: false,
      DiscordPresence: true,
      CrashUpload: false,
      GameDir: "",
      SaveDir: "",
      StateFeedPort: "",
      StateFeedListen: "",
      FeedCommandToken: "",
      RecordRaces: false,
    });
  });
  test("stored values, an empty one kept empty", () => {
    const v = loadValues({ DiscordPresence: "", Relay: "Auto", SkipIntro: "yes", LobbyServerURL: " lobby.example ", Unknown: "x" });
    expect(v).toMatchObject({ DiscordPresence: false, Relay: "auto", SkipIntro: true, LobbyServerURL: " lobby.example " });
    expect(v).not.toHaveProperty("Unknown");
  });
  test("a normalised value counts as unchanged", () => {
    const saved = loadValues({ Relay: "Auto" });
    expect(hasChanges({ ...saved }, saved)).toBe(false);
  });
});

test("changes per section", () => {
  const saved = loadValues({});
  const values = { ...saved, SkipIntro: true };
  expect(hasChanges(values, saved)).toBe(true);
  expect(sectionChanged(values, saved, "game")).toBe(true);
  expect(sectionChanged(values, saved, "online")).toBe(false);
  expect(hasChanges(null, saved)).toBe(false);
});

test.each([
  ["DrawDistance", "2.5", ["Game setting", "1.5×", "2×", "3×", "2.5×"]],
  ["DrawDistance", "2", ["Game setting", "1.5×", "2×", "3×"]],
  ["Relay", "auto", ["Automatic", "Always", "Never"]],
  ["Relay", "sometimes", ["Automatic", "Always", "Never", "sometimes"]],
])("drop-down of %s at %j", (key, value, labels) => {
  const choices = selectChoices(rowByKey(key), value);
  expect(choices.map((c) => c.label)).toEqual(labels);
  expect(choices.some((c) => c.value === value)).toBe(true);
});
