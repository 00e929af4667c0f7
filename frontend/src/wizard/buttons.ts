// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A row of buttons as the wizard and the files view lay them out: what each
// button does, how it looks, and where the spacer takes the free width.
import type { IconName } from "../Icon.svelte";

export type WizardAction =
  | "chooseFolder" // local step: point at the folder Skid is in
  | "install" // set up the chosen copy
  | "checkAgain" // look for copies again
  | "discFolder" // disc step: install from a disc drive or folder
  | "discImage" // disc step: install from Skid.iso
  | "repair" // files view: repair from the check's own source
  | "repairFromFolder" // files view: repair from a disc drive or folder
  | "repairFromImage" // files view: repair from Skid.iso
  | "verifyInSteam"; // files view of a Steam copy: Steam's own file check

export interface RowButton {
  action: WizardAction;
  label: string;
  style: "primary" | "ghost";
  big?: boolean;
  icon: IconName;
  disabled?: boolean;
}

export type RowItem = RowButton | "spacer";
