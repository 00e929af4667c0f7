// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, it } from "vitest";
import { heading, type HeadingInput } from "./headings";
import { state } from "./fixtures";

const base: HeadingInput = { view: "ready", state: state(), busy: "", fileCheck: null, lastProgress: null, selectedEvent: null };

describe("heading", () => {
  it.each<[string, Partial<HeadingInput>, string, string]>([
    ["work before a label", { view: "work", busy: "game" }, "Installing the Windows Patch",
      "You can keep using your PC; this window shows progress."],
    ["work titled by the progress label", { view: "work", busy: "game", lastProgress: { frac: 0.1, stage: "Downloading the Windows Patch 1.3.1" } },
      "Downloading the Windows Patch 1.3.1", "You can keep using your PC; this window shows progress."],
    ["the file check", { view: "work", busy: "check", lastProgress: { frac: 0, stage: "" } }, "Checking game files",
      "Comparing every game file with the Skid 1.2 manifest."],
    ["ready with an Event", { selectedEvent: { id: 7, name: "Brighton Cup", starts_on: "2025-03-05", ends_on: "2025-03-07" } },
      "Brighton Cup", "5 – 7 Mar 2025 · Races you play here are uploaded to this Event"],
    ["ready with No Event chosen", {}, "Online play", "No Event selected, so races are not uploaded."],
    ["ready without Events", { state: state({ events: null }) }, "Online play", "You're not in an Event, so races are not uploaded."],
  ])("%s", (_name, over, title, text) => {
    expect(heading({ ...base, ...over })).toEqual({ title, text });
  });
});
