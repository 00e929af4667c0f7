// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, it } from "vitest";
import { formatBytes, formatLeft, nextRate, transferLine, transferOf } from "./transfer";

describe("formatBytes", () => {
  it.each([
    [0, "0 KB"],
    [980_000, "980 KB"],
    [999_499, "999 KB"],
    [1_000_000, "1.0 MB"],
    [12_345_678, "12.3 MB"],
    [48_000_000, "48.0 MB"],
    [1_234_000_000, "1.2 GB"],
  ])("%i bytes: %s", (n, want) => expect(formatBytes(n)).toBe(want));
});

describe("formatLeft", () => {
  it.each([
    [0.2, "about 1 s left"],
    [7.1, "about 8 s left"],
    [10, "about 10 s left"],
    [12.4, "about 10 s left"],
    [13, "about 15 s left"],
    [57, "about 55 s left"],
    [58, "about 1 min left"],
    [150, "about 3 min left"],
  ])("%f s: %s", (s, want) => expect(formatLeft(s)).toBe(want));
});

describe("transferLine", () => {
  it.each([
    ["the example", { bytes: 12_300_000, total: 48_000_000, reconnecting: false }, 5_200_000, "12.3 MB of 48.0 MB · 5.2 MB/s · about 7 s left"],
    ["no speed yet", { bytes: 1_000_000, total: 48_000_000, reconnecting: false }, 0, "1.0 MB of 48.0 MB"],
    ["unknown size", { bytes: 2_500_000, total: 0, reconnecting: false }, 1_000_000, "2.5 MB · 1.0 MB/s"],
    ["all in", { bytes: 48_000_000, total: 48_000_000, reconnecting: false }, 5_000_000, "48.0 MB of 48.0 MB · 5.0 MB/s"],
    ["waiting to try again", { bytes: 12_300_000, total: 48_000_000, reconnecting: true }, 5_200_000, "12.3 MB of 48.0 MB · Reconnecting…"],
  ])("%s", (_, t, rate, want) => expect(transferLine(t, rate)).toBe(want));
});

describe("nextRate", () => {
  it("takes the first measured speed as it is, then smooths", () => {
    let r = nextRate(null, 0, 0);
    expect(r.perSecond).toBe(0);
    r = nextRate(r, 1_000_000, 1000);
    expect(r.perSecond).toBe(1_000_000);
    // One second at 4 MB/s moves the speed part of the way there.
    r = nextRate(r, 5_000_000, 2000);
    expect(r.perSecond).toBeGreaterThan(1_000_000);
    expect(r.perSecond).toBeLessThan(4_000_000);
    // Steady 4 MB/s for long enough: close to it.
    for (let t = 3000, b = 9_000_000; t <= 20_000; t += 1000, b += 4_000_000) r = nextRate(r, b, t);
    expect(Math.abs(r.perSecond - 4_000_000)).toBeLessThan(40_000);
  });
  it("starts afresh when the count goes down and ignores samples with no time between", () => {
    const r = nextRate(nextRate(null, 0, 0), 2_000_000, 1000);
    expect(nextRate(r, 100, 1500).perSecond).toBe(0);
    expect(nextRate(r, 3_000_000, 1000)).toEqual({ bytes: 3_000_000, at: 1000, perSecond: 2_000_000 });
  });
});

describe("transferOf", () => {
  it.each([
    [{ bytes: 5, total: 10, reconnecting: true }, { bytes: 5, total: 10, reconnecting: true }],
    [{ bytes: 5, total: 0 }, { bytes: 5, total: 0, reconnecting: false }],
    [undefined, null],
    ["5", null],
    [{ bytes: "5", total: 10 }, null],
  ])("%j", (v, want) => expect(transferOf(v)).toEqual(want));
});
