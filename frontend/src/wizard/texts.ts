// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The wizard's own texts: the source cards of step 1, the heading of each
// step, and the buttons under the install list.
import type { IconName } from "../Icon.svelte";
import type { RowItem } from "./buttons";
import { installsFor, steamStatus } from "./installs";
import type { Install } from "../records";
import type { Light, Source, WizardSource } from "./types";

export interface SourceCard {
  id: Source;
  icon: IconName;
  title: string;
  text: string;
  light: Light;
  found: string;
}

const cardTitles: Record<Source, string> = { steam: "Steam", local: "Local install", disc: "Disc / ISO" };

export function sourceCards(installs: Install[]): SourceCard[] {
  const status = steamStatus(installs);
  const local = installsFor(installs, "local").length;
  return [
    {
      id: "steam",
      icon: "gamepad-2",
      title: cardTitles.steam,
      text: "Skid from your Steam library",
      light: status === "ok" ? "ok" : status === "old" ? "fix" : "",
      found: status === "ok" ? "Found · Skid 1.2" : status === "old" ? "Found · not 1.2" : "Not found",
    },
    {
      id: "local",
      icon: "folder-open",
      title: cardTitles.local,
      text: "Skid installed in a folder on this " + "PC",
      light: local > 0 ? "ok" : "",
      found: local > 0 ? local + " found" : "Choose its folder",
    },
    {
      id: "disc",
      icon: "disc",
      title: cardTitles.disc,
      text: "Install" + " from the disc or Skid.iso",
      light: "",
      found: "About 8 GB",
    },
  ];
}

export interface WizardHeading {
  step: string;
  title: string;
  // "" when the step has no text.
  text: string;
}

export function wizardHeading(source: WizardSource, installs: Install[]): WizardHeading {
  if (source === "") {
    return {
      step: "Set up Skid · Step 1 of 2",
      title: "Where is Skid installed?",
      text: "The Launcher brings it up to Skid 1.2 if needed and adds the Windows Patch (online play, LAN and game fixes).",
    };
  }
  const step = "Step 2 of 2 · " + cardTitles[source];
  if (source === "steam") {
    const status = steamStatus(installs);
    if (status === "ok")
      return {
        step,
        title: "Skid in Steam",
        text: "Already Skid 1.2. Install adds the Windows Patch: dinput8.dll and a patches folder next to Skid.exe.",
      };
    // The fix note says what to do instead.
    if (status === "old") return { step, title: "Skid in Steam", text: "" };
    return {
      step,
      title: "Skid isn't in Steam",
      text: "Install Skid from your Steam library, then Check again. Or go Back and choose Local install or Disc / ISO.",
    };
  }
  if (source === "local") {
    if (installsFor(installs, "local").length > 0)
      return { step, title: "Choose your Skid", text: "Install brings it up to 1.2 if needed and adds the Windows Patch." };
    return {
      step,
      title: "Find your Skid folder",
      text: "Choose the folder Skid is installed in, the one with Skid.exe. Install brings it up to 1.2 if needed and adds the Windows Patch.",
    };
  }
  return {
    step,
    title: "Install from your disc",
    text: "Skid is installed into an empty folder you choose (about 8 GB), updated to 1.2 and given the Windows Patch.",
  };
}

// The Steam step with only copies older than 1.2 explains how to repair them.
export function showFixNote(source: WizardSource, installs: Install[]): boolean {
  return source === "steam" && steamStatus(installs) === "old";
}

// The buttons under step 2's list, left to right.
export function wizardActions(source: WizardSource, installs: Install[], chosenDir: string): RowItem[] {
  const install: RowItem = {
    action: "install",
    label: "Install",
    style: "primary",
    icon: "download",
    disabled: chosenDir === "",
  };
  if (source === "disc")
    return [
      "spacer",
      { action: "discFolder", label: "Disc drive or folder", style: "ghost", icon: "folder-open" },
      { action: "discImage", label: "Skid.iso", style: "primary", icon: "disc" },
    ];
  if (source === "local") {
    if (installsFor(installs, "local").length > 0)
      return [{ action: "chooseFolder", label: "Choose a folder", style: "ghost", icon: "folder-open" }, "spacer", install];
    return ["spacer", { action: "chooseFolder", label: "Choose a folder", style: "primary", icon: "folder-open" }];
  }
  if (source === "steam") {
    const status = steamStatus(installs);
    const row: RowItem[] = ["spacer"];
    if (status !== "ok")
      row.push({
        action: "checkAgain",
        label: "Check again",
        style: status === "none" ? "primary" : "ghost",
        icon: "refresh-cw",
      });
    if (status !== "none") row.push(install);
    return row;
  }
  return [];
}
