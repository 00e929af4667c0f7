// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the wizard's, the files view's and the update chip's buttons do. The
// page root owns the state and the shared operations; these functions get
// both, so they run the same against the launcher and against a stub.
import type { WizardAction } from "./buttons";
import { keepChoice, placeChosenFolder } from "./installs";
import type { FileCheck, Install, Updates } from "../records";
import type { Source } from "./types";

// The page state these flows read and change (fields of the page root).
export interface WizardState {
  installs: Install[];
  wizardSource: "" | Source;
  chosenDir: string;
  errorText: string;
  fileCheck: FileCheck | null;
  cancelPressed: boolean;
}

// The page root's operations these flows use.
export interface WizardOps {
  // A bound call of the launcher; fails with the launcher's error text.
  call(method: string, ...args: unknown[]): Promise<any>;
  // Shows the work view while `op` runs, puts a failure in the banner and
  // reloads the update status (and with it the install list); `done` is the
  // status that work which succeeded leaves, shown until the reload answers.
  // Resolves true when the work succeeded and wasn't cancelled.
  runWork(kind: "setup" | "data" | "launcher", op: () => Promise<unknown>, done?: Partial<Updates>): Promise<boolean>;
  runFileCheck(): Promise<void>;
  loadInstalls(): Promise<void>;
  // A word on a job that ended well, shown for a while.
  tell(text: string): void;
}

export const dialogTitles = {
  gameFolder: "Choose your Skid folder, the one with Skid.exe in it",
  discFolder: "Choose the Skid disc drive or folder",
  discImage: "Choose Skid.iso",
  target: "Choose an empty folder to install Skid in (about 8 GB)",
} as const;

// A set-up or an install from the disc that succeeded leaves a 1.2 game with
// the Windows Patch in a known game folder.
export const setUpStatus: Partial<Updates> = { gameInstalled: true, skidVersion: "1.2", gameData: true };

// Asks for a path; "" when the player closed the dialog or it failed (a
// failing dialog is not reported).
async function ask(ops: WizardOps, method: "ChooseFolder" | "ChooseImage", title: string): Promise<string> {
  try {
    const path = await ops.call(method, title);
    return typeof path === "string" ? path : "";
  } catch {
    return "";
  }
}

function askDisc(ops: WizardOps, kind: "folder" | "image"): Promise<string> {
  return kind === "image"
    ? ask(ops, "ChooseImage", dialogTitles.discImage)
    : ask(ops, "ChooseFolder", dialogTitles.discFolder);
}

export function chooseSource(s: WizardState, source: Source): void {
  s.wizardSource = source;
  s.chosenDir = keepChoice(s.installs, source, s.chosenDir);
}

// Back to step 1; the chosen folder stays for when the player returns.
export function back(s: WizardState): void {
  s.wizardSource = "";
}

// The local step's "Choose a folder".
export async function chooseGameFolder(s: WizardState, ops: WizardOps): Promise<void> {
  const dir = await ask(ops, "ChooseFolder", dialogTitles.gameFolder);
  if (dir === "") return;
  let record: Install;
  try {
    record = await ops.call("InstallAt", dir);
  } catch {
    return;
  }
  const outcome = placeChosenFolder(s.installs, record);
  if ("refused" in outcome) {
    s.errorText = outcome.refused;
    return;
  }
  s.installs = outcome.installs;
  s.wizardSource = outcome.source;
  s.chosenDir = outcome.chosenDir;
}

export const doneTexts = {
  setUp: "Skid is set up, with the Windows Patch.",
  installed: "Skid is installed, with the Windows Patch.",
  repaired: "Game files repaired.",
  steamVerifies: "Steam is checking Skid's files. Check them here again once it's done.",
} as const;

export async function setUp(s: WizardState, ops: WizardOps): Promise<void> {
  const dir = s.chosenDir;
  if (await ops.runWork("setup", () => ops.call("SetUp", dir), setUpStatus)) ops.tell(doneTexts.setUp);
}

export async function installFromDisc(ops: WizardOps, kind: "folder" | "image"): Promise<void> {
  const source = await askDisc(ops, kind);
  if (source === "") return;
  const target = await ask(ops, "ChooseFolder", dialogTitles.target);
  if (target === "") return;
  if (await ops.runWork("data", () => ops.call("InstallGameFiles", source, "", target), setUpStatus))
    ops.tell(doneTexts.installed);
}

// Repairs the game folder from `source` (a disc folder or image; "" lets the
// launcher use downloads and the source it remembers; the launcher's second
// text is not used), then checks again so
// the files view shows what is still bad, unless the repair failed, was
// cancelled or the check was dropped meanwhile. The repair is reported done
// once nothing is found bad any more.
export async function repairFrom(s: WizardState, ops: WizardOps, source: string): Promise<void> {
  if (!(await ops.runWork("data", () => ops.call("InstallGameFiles", source, "", "")))) return;
  if (s.fileCheck) {
    await ops.runFileCheck();
    if (!s.fileCheck || s.fileCheck.bad.length > 0) return;
  }
  ops.tell(doneTexts.repaired);
}

export async function repairFromDisc(s: WizardState, ops: WizardOps, kind: "folder" | "image"): Promise<void> {
  const source = await askDisc(ops, kind);
  if (source !== "") await repairFrom(s, ops, source);
}

// Steam checks and repairs the files of its own copy; the launcher only asks
// it to (a failed request is not reported: Steam may not be running).
export async function verifyInSteam(ops: WizardOps): Promise<void> {
  try {
    await ops.call("VerifyInSteam");
  } catch {
    return;
  }
  ops.tell(doneTexts.steamVerifies);
}

// The header chip: on success the launcher quits to run its new installer.
export async function updateLauncher(ops: WizardOps): Promise<void> {
  await ops.runWork("launcher", () => ops.call("UpdateLauncher"));
}

// Runs the flow of one of the wizard's or the files view's buttons.
export function runAction(s: WizardState, ops: WizardOps, action: WizardAction): Promise<void> {
  switch (action) {
    case "chooseFolder":
      return chooseGameFolder(s, ops);
    case "install":
      return setUp(s, ops);
    case "checkAgain":
      return ops.loadInstalls();
    case "discFolder":
      return installFromDisc(ops, "folder");
    case "discImage":
      return installFromDisc(ops, "image");
    case "repair":
      return s.fileCheck ? repairFrom(s, ops, s.fileCheck.source) : Promise.resolve();
    case "repairFromFolder":
      return repairFromDisc(s, ops, "folder");
    case "repairFromImage":
      return repairFromDisc(s, ops, "image");
    case "verifyInSteam":
      return verifyInSteam(ops);
  }
}

