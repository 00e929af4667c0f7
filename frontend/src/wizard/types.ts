// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The wizard's own kinds; the records it reads are the launcher's (records.ts).

// Step 1 is "", step 2 one of the three sources.
export type WizardSource = "" | "steam" | "local" | "disc";
export type Source = Exclude<WizardSource, "">;

export type SteamStatus = "ok" | "old" | "none";

// Status light colours: grey by default.
export type Light = "" | "ok" | "fix" | "bad" | "go";
