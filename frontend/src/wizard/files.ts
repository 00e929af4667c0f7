// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The texts and buttons of the view that lists damaged game files.
import type { RowItem } from "./buttons";
import type { FileCheck } from "../records";

// The last part of the remembered source, split at "/" and "\"; empty when
// there is no source or the source ends in a separator (a drive root).
export function sourceName(source: string): string {
  return source.split(/[\\/]/).pop() ?? "";
}

export function filesTitle(bad: number): string {
  return bad + " game " + (bad === 1 ? "file needs" : "files need") + " repair";
}

export function filesText(check: FileCheck): string {
  if (check.steam) return "In Steam, use Properties › Installed Files › Verify integrity of game files.";
  // A drive root ("E:\") has no last part: name the whole source instead.
  if (check.source !== "") return "They'll be copied again from " + (sourceName(check.source) || check.source) + ".";
  if (check.online) return "They're part of the Skid 1.2 update; the Launcher downloads it again.";
  return "Choose your disc or Skid.iso to copy them again.";
}

export function damagedLine(bad: number): string {
  return bad + " damaged or missing";
}

// The quiet button that drops the check and goes back to the home views.
export function dismissLabel(check: FileCheck): string {
  return check.steam ? "Done" : "Not now";
}

// The repair buttons after the dismiss button: Steam's own file check for a
// Steam copy (Steam repairs its own), the two disc choices when the launcher
// has no source of its own, else one "Repair".
export function repairButtons(check: FileCheck): RowItem[] {
  if (check.steam) return [{ action: "verifyInSteam", label: "Verify in Steam", style: "primary", big: true, icon: "wrench" }];
  if (check.source === "" && !check.online)
    return [
      { action: "repairFromFolder", label: "Choose the disc", style: "ghost", big: true, icon: "folder-open" },
      { action: "repairFromImage", label: "Choose Skid.iso", style: "primary", big: true, icon: "disc" },
    ];
  return [{ action: "repair", label: "Repair", style: "primary", big: true, icon: "wrench" }];
}
