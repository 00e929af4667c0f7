// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, it } from "vitest";
import { state } from "./fixtures";
import { isLongTitle, offlineLabel } from "./labels";

describe("offlineLabel", () => {
  it.each([
    [state({ nickname: "Ann" }), "Play offline as Ann"],
    [state({ nickname: "" }), "Play offline"],
    [null, "Play offline"],
  ])("%#", (s, want) => expect(offlineLabel(s)).toBe(want));
});

describe("isLongTitle", () => {
  it.each([
    ["x".repeat(22), false],
    ["x".repeat(23), true],
    ["Sign in to race online", false], // 22
    ["Can't reach Skid Online", true], // 23
    ["é".repeat(22), false], // characters, not bytes
    ["🏁".repeat(22), false], // nor UTF-16 units
  ])("%j", (title, want) => expect(isLongTitle(title)).toBe(want));
});
