// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Records for the page's unit tests.
import type { State, Updates } from "../records";

export function state(over: Partial<State> = {}): State {
  return {
    signedIn: true,
    offline: false,
    nickname: "Ann",
    user: { id: 1, username: "ann", name: "Ann Lee", avatar: "" },
    gameAccounts: [{ id: 11, username: "Ann" }],
    events: [{ id: 7, name: "Brighton Cup", starts_on: "2025-06-01", ends_on: "2025-06-30" }],
    accountId: 11,
    eventId: 7,
    siteUrl: "http://127.0.0.1:9",
    notice: "",
    ...over,
  };
}

export function updates(over: Partial<Updates> = {}): Updates {
  return {
    platform: "windows",
    gameInstalled: true,
    gameRunning: false,
    gameData: true,
    gameDir: "C:\\Games\\Skid",
    skidVersion: "1.2",
    gameUpdate: "",
    launcherUpdate: "",
    launcherVersion: "",
    checkError: "",
    ...over,
  };
}
