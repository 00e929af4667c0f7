// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, it } from "vitest";
import { dateRange } from "./dates";

describe("dateRange", () => {
  it.each([
    ["one day", "2025-03-05", "2025-03-05", "5 Mar 2025"],
    ["no end", "2025-03-05", "", "5 Mar 2025"],
    ["same month", "2025-03-05", "2025-03-07", "5 – 7 Mar 2025"],
    ["across months", "2025-02-28", "2025-03-02", "28 Feb – 2 Mar 2025"],
    ["across years", "2025-12-28", "2026-01-02", "28 Dec – 2 Jan 2026"],
    ["same month of different years", "2025-03-05", "2026-03-07", "5 Mar – 7 Mar 2026"],
    ["no start", "", "2025-03-07", ""],
    // A day on which the clocks change in Europe still reads as that day.
    ["a daylight-saving day", "2025-03-30", "2025-10-26", "30 Mar – 26 Oct 2025"],
  ])("%s", (_name, starts_on, ends_on, want) => {
    expect(dateRange({ starts_on, ends_on })).toBe(want);
  });
});
