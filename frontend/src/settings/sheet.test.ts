// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, it } from "vitest";
import { fail, fakeApi, type Answers } from "../testing/fakeApi";
import { Sheet } from "./sheet.svelte";

// A sheet on a launcher whose calls answer as the test says.
function sheet(answers: Answers) {
  const sent: unknown[][] = [];
  return { s: new Sheet(fakeApi(answers, sent)), sent };
}
const noSettings = async () => ({});

describe("the sheet's state", () => {
  it("unreadable settings: the reason, no form, nothing to save", async () => {
    const { s } = sheet({ Settings: fail("couldn't read settings.ini") });
    await s.load();
    expect([s.values, s.sheetError, s.canSave]).toEqual([null, "couldn't read settings.ini", false]);
  });

  it.each([
    ["a bad port shows the feed and sends nothing", { StateFeedPort: "0" }, "feed", "The feed port must be a number from 1 to 65535.", ""],
    ["a refused save keeps the edits unsaved", { SkipIntro: true }, "online", "quit Skid first", ""],
    ["a save sends the change and says so", { Bloom: "0" }, "online", "", "Saved. The game uses these next time it starts."],
  ])("%s", async (_name, edit, section, error, message) => {
    const { s, sent } = sheet({ Settings: noSettings, SaveSettings: "SkipIntro" in edit ? fail("quit Skid first") : undefined });
    await s.load();
    Object.assign(s.values!, edit);
    await s.save();
    expect([s.section, s.sheetError, s.sheetMessage, s.changed]).toEqual([section, error, message, !message]);
    expect(sent.filter(([m]) => m === "SaveSettings").length).toBe(section === "feed" ? 0 : 1);
  });

  it("a port typed with spaces is saved and shown as its number", async () => {
    const { s, sent } = sheet({ Settings: noSettings });
    await s.load();
    s.values!.StateFeedPort = " 9100 ";
    await s.save();
    expect(sent.at(-1)).toEqual(["SaveSettings", { StateFeedPort: "9100" }]);
    expect([s.values!.StateFeedPort, s.changed]).toEqual(["9100", false]);
  });

  it.each([
    ["nothing to remove", [], null, "The Windows Patch isn't installed in the game folder."],
    ["what would go", ["dinput8.dll", "patches"], ["dinput8.dll", "patches"], ""],
  ])("Remove…: %s", async (_name, items, held, error) => {
    const { s } = sheet({ PatchItems: async () => items });
    await s.askRemoval();
    expect([s.patchItems, s.sheetError]).toEqual([held, error]);
  });
});
