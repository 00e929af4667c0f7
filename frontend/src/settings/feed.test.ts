// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, test } from "vitest";
import { feedOn, feedPort, feedUrl, listenValid, portValid, setFeedOn } from "./feed";
import type { Values } from "./values";

test("switching the feed on and off", () => {
  const v: Values = { StateFeedPort: "", StateFeedListen: "" };
  expect(feedOn(v)).toBe(false);
  setFeedOn(v, true);
  expect(v.StateFeedPort).toBe("9000");
  expect(feedUrl(v)).toBe("ws://127.0.0.1:9000");
  setFeedOn(v, false);
  expect(v.StateFeedPort).toBe("");
  expect(feedOn(v)).toBe(false);
});

describe("port", () => {
  test.each([
    ["9000", 9000, true],
    ["1", 1, true],
    ["65535", 65535, true],
    [" 80 ", 80, true],
    ["0", 0, false],
    ["65536", 65536, false],
    ["12ab", 0, false],
    ["   ", 0, false],
    ["", 0, false],
    ["-1", 0, false],
    ["8.0", 0, false],
    ["1e3", 0, false],
  ])("%j", (port, number, valid) => {
    const v: Values = { StateFeedPort: port };
    expect(feedPort(v)).toBe(number);
    expect(portValid(v)).toBe(valid);
  });
});

describe("listen address", () => {
  test.each([
    ["", true],
    ["   ", true],
    ["0.0.0.0", true],
    ["127.0.0.1", true],
    [" 192.168.1.20 ", true],
    ["255.255.255.255", true],
    ["01.2.3.4", true],
    ["199.249.250.9", true],
    ["001.2.3.4", false],
    ["099.1.1.1", false],
    ["256.1.1.1", false],
    ["1.2.3", false],
    ["1.2.3.4.5", false],
    ["1.2.3.4.", false],
    ["localhost", false],
    ["::1", false],
    ["1.2.3.4\n1", false],
  ])("%j", (listen, valid) => {
    expect(listenValid({ StateFeedListen: listen })).toBe(valid);
  });
});

test.each([
  ["", "ws://127.0.0.1:9000"],
  ["0.0.0.0", "ws://127.0.0.1:9000"],
  ["192.168.1.20", "ws://192.168.1.20:9000"],
  [" 10.0.0.2 ", "ws://10.0.0.2:9000"],
])("feedUrl with listen %j", (listen, url) => {
  expect(feedUrl({ StateFeedPort: "9000", StateFeedListen: listen })).toBe(url);
});
