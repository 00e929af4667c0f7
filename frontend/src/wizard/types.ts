// The records the wizard and the files view read, as the launcher sends them.

// One copy of the game.
export interface Install {
  dir: string;
  steam: boolean;
  // "1.2", "1.0", "unknown", or "" when the folder has no Skid.exe.
  version: string;
  // The installed Windows Patch version; "" when none is.
  patch: string;
}

// The result of a file check.
export interface FileCheck {
  // Paths of the game files that are missing or differ; empty when all are good.
  bad: string[];
  // The remembered install source (a disc folder or image); "" when none.
  source: string;
  disc: string;
  // The game folder in use belongs to a Steam library.
  steam: boolean;
  // Every bad file comes with the 1.2 update, so downloading it repairs them.
  online: boolean;
}

// Step 1 is "", step 2 one of the three sources.
export type WizardSource = "" | "steam" | "local" | "disc";
export type Source = Exclude<WizardSource, "">;

export type SteamStatus = "ok" | "old" | "none";

// Status light colours: grey by default.
export type Light = "" | "ok" | "fix" | "bad" | "go";
