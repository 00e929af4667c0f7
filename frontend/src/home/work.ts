// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The work view's figures and title.
import type { FileCheck, Progress } from "../records";

// The progress fraction as a whole per cent, halves rounded up; 0 before any.
export function percent(progress: Progress | null): number {
  if (!progress) return 0;
  return Math.floor(progress.frac * 100 + 0.5);
}

// What the running work is, by its busy kind.
export function workTitle(busy: string, fileCheck: FileCheck | null): string {
  switch (busy) {
    case "game":
      return "Installing " + "the Windows Patch";
    case "setup":
      return "Setting up Skid";
    case "data":
      return fileCheck ? "Repairing Skid" : "Installing Skid";
    case "launcher":
      return "Updating Skid LAN CE Launcher";
    case "check":
      return "Checking game files";
    default:
      return "";
  }
}
