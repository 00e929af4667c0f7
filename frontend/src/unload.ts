// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Whether the launcher may let the page go while its window is out of sight
// (it makes a fresh page when the window comes back): only when nothing the
// player started or typed would go with it.
import { call } from "./bridge";
import type { shellOperations } from "./operations";
import type { FileCheck } from "./records";
import type { Busy } from "./home/view";

export interface UnloadInput {
  busy: Busy;
  // A reload started by a button is still on its way.
  reloading: string;
  // The settings sheet keeps its edits (saved or not) and its tab.
  settingsOpen: boolean;
  // A source chosen in the wizard, and the damage a file check found (the
  // files view waits for the player); a clean check's word may go.
  wizardSource: string;
  fileCheck: FileCheck | null;
}

export function unloadable(i: UnloadInput): boolean {
  return i.busy === "" && i.reloading === "" && !i.settingsOpen && i.wizardSource === "" && !(i.fileCheck?.bad?.length);
}

// Tells the launcher (the window answers this call itself, not the App); a
// shell that keeps the page anyway answers all the same, and a failed word
// only keeps the page where it is.
export function tellUnloadable(yes: boolean): void {
  call("Unloadable" satisfies keyof typeof shellOperations, yes).catch(() => {});
}
