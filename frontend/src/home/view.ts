// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Which view the page shows: the first rule that holds.
import type { FileCheck, State, Updates } from "../records";

// The operation in progress: "" when idle.
export type Busy = "" | "signin" | "play" | "game" | "setup" | "data" | "launcher" | "check";
export type WorkKind = Exclude<Busy, "" | "signin" | "play">;

export type View = "settings" | "loading" | "work" | "setup" | "data" | "files" | "signin" | "offline" | "ready" | "noaccount";

// Busy kinds whose work takes over the stage; "signin" and "play" only
// disable buttons and change labels.
const workKinds = new Set<Busy>(["game", "data", "launcher", "check", "setup"]);

// The Windows Patch is installed in a 1.2 game.
export function setUpDone(updates: Updates | null): boolean {
  return !!updates && updates.gameInstalled && updates.skidVersion === "1.2";
}

export interface ViewInput {
  settingsOpen: boolean;
  state: State | null;
  updates: Updates | null;
  busy: Busy;
  fileCheck: FileCheck | null;
}

export function currentView({ settingsOpen, state, updates, busy, fileCheck }: ViewInput): View {
  if (settingsOpen) return "settings";
  if (!state || !updates) return "loading";
  if (workKinds.has(busy)) return "work";
  // Damage found by "Check files" shows even before the set-up is done (the
  // patch was removed from a known game folder), or the check seems ignored.
  const damaged = !!fileCheck && fileCheck.bad?.length > 0;
  if (damaged && updates.gameData) return "files";
  if (!setUpDone(updates)) return "setup";
  if (!updates.gameData) return "data";
  if (damaged) return "files";
  if (!state.signedIn) return "signin";
  if (state.offline) return "offline";
  if ((state.gameAccounts ?? []).length > 0) return "ready";
  return "noaccount";
}
