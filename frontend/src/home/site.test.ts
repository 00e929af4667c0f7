// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, it } from "vitest";
import { state } from "./fixtures";
import { backgroundPicture, builtinSiteUrl, siteAddress } from "./site";

describe("siteAddress", () => {
  it("is the built-in address until a state names one", () => {
    expect(builtinSiteUrl).toMatch(/^https?:\/\/[^/]+/);
    expect(siteAddress(null)).toBe(builtinSiteUrl);
    expect(siteAddress(state({ siteUrl: "" }))).toBe(builtinSiteUrl);
    expect(siteAddress(state({ siteUrl: "http://127.0.0.1:5000" }))).toBe("http://127.0.0.1:5000");
    expect(backgroundPicture(state({ siteUrl: "http://127.0.0.1:5000" }))).toBe("http://127.0.0.1:5000/img/uk_brighton_1.webp");
  });
});
