// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, it } from "vitest";
import { contentSecurityPolicy } from "./page-config";

describe("contentSecurityPolicy", () => {
  it.each([
    [
      "a release build: the site's and the avatar hosts' origins only",
      { siteUrl: "https://skid.example/", imageHosts: "https://cdn.discordapp.com", devBuild: false },
      "img-src 'self' https://skid.example https://cdn.discordapp.com;",
    ],
    [
      "a development build also takes the fake world's pictures",
      { siteUrl: "https://skid.example/base", imageHosts: "", devBuild: true },
      "img-src 'self' https://skid.example http://127.0.0.1:*;",
    ],
    [
      "unreadable or repeated hosts are left out",
      { siteUrl: "not an address", imageHosts: " https://a.example  https://a.example/x ", devBuild: false },
      "img-src 'self' https://a.example;",
    ],
  ])("%s", (_name, config, want) => {
    const policy = contentSecurityPolicy(config);
    expect(policy).toContain(want);
    expect(policy).toMatch(/^default-src 'none'; script-src 'self'; style-src 'self'; font-src 'self' skid-app:;/);
    expect(policy).not.toMatch(/unsafe-(inline|eval)/);
  });
});
