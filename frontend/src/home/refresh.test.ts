// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, it } from "vitest";
import type { SkidEvent } from "../records";
import { state } from "./fixtures";
import { mergeRefresh, type Shown } from "./refresh";

const ev = (id: number): SkidEvent => ({ id, name: `E${id}`, starts_on: "2025-06-01", ends_on: "" });
const accounts = [{ id: 11, username: "Ann" }, { id: 12, username: "AnnAlt" }];

function shown(selectedAccountId: number, selectedEventId: number, events: SkidEvent[], notice = ""): Shown {
  return { state: state({ gameAccounts: accounts, events, notice }), selectedAccountId, selectedEventId };
}

describe("mergeRefresh", () => {
  it.each<[string, Shown, Parameters<typeof state>[0], { account: number; event: number; notice?: string }]>([
    ["choices that stay valid are kept", shown(12, 8, [ev(7), ev(8)]),
      { accountId: 11, eventId: 7, events: [ev(7), ev(8)], gameAccounts: accounts }, { account: 12, event: 8 }],
    ["a chosen Game Account that vanished gives the fresh one", shown(12, 7, [ev(7)]),
      { accountId: 11, eventId: 7, events: [ev(7)], gameAccounts: [accounts[0]] }, { account: 11, event: 7 }],
    ["a vanished Event gives the fresh one", shown(11, 8, [ev(7), ev(8)]),
      { accountId: 11, eventId: 7, events: [ev(7)], gameAccounts: accounts }, { account: 11, event: 7 }],
    ["a vanished Event with no default gives No Event", shown(11, 8, [ev(8)]),
      { accountId: 11, eventId: 0, events: [], gameAccounts: accounts }, { account: 11, event: 0 }],
    ["No Event is kept while the same Events are listed", shown(11, 0, [ev(7), ev(8)]),
      { accountId: 11, eventId: 7, events: [ev(8), ev(7)], gameAccounts: accounts }, { account: 11, event: 0 }],
    ["No Event is kept when an Event goes away", shown(11, 0, [ev(7), ev(8)]),
      { accountId: 11, eventId: 7, events: [ev(7)], gameAccounts: accounts }, { account: 11, event: 0 }],
    ["No Event gives way when a new Event is listed", shown(11, 0, [ev(7)]),
      { accountId: 11, eventId: 7, events: [ev(7), ev(9)], gameAccounts: accounts }, { account: 11, event: 7 }],
    ["No Event gives way when the first Event is listed", shown(11, 0, []),
      { accountId: 11, eventId: 9, events: [ev(9)], gameAccounts: accounts }, { account: 11, event: 9 }],
    ["the notice is kept when the fresh one is empty", shown(11, 7, [ev(7)], "That Event isn't open."),
      { accountId: 11, eventId: 7, events: [ev(7)], notice: "" }, { account: 11, event: 7, notice: "That Event isn't open." }],
    ["a fresh notice replaces the old one", shown(11, 7, [ev(7)], "old"),
      { accountId: 11, eventId: 7, events: [ev(7)], notice: "new" }, { account: 11, event: 7, notice: "new" }],
  ])("%s", (_name, before, fresh, want) => {
    const got = mergeRefresh(before, state(fresh), "");
    expect(got).not.toBeNull();
    expect([got!.selectedAccountId, got!.selectedEventId]).toEqual([want.account, want.event]);
    expect(got!.state.notice).toBe(want.notice ?? "");
    expect(got!.state.events).toEqual(fresh!.events);
  });

  it.each(["play", "signin", "game"])("drops the result when %s work started meanwhile", (busy) => {
    expect(mergeRefresh(shown(11, 7, [ev(7)]), state(), busy)).toBeNull();
  });
});
