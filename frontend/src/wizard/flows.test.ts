// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { describe, expect, test } from "vitest";
import { chooseGameFolder, chooseSource, back, doneTexts, installFromDisc, repairFrom, runAction, updateLauncher, type WizardOps, type WizardState } from "./flows";
import type { FileCheck, Install } from "../records";

const inst = (dir: string, steam: boolean, version: string): Install => ({ dir, steam, version, patch: "" });
const check: FileCheck = { bad: ["Skid.exe"], source: "", disc: "", steam: false, online: true };

// A page root with a scripted launcher: every call is logged, dialogs answer
// from a list, InstallAt from a table, and runWork behaves like the page's
// (a failure goes to the banner).
function world(opts: {
  answers?: string[];
  records?: Record<string, Install>;
  fail?: Record<string, string>;
  state?: Partial<WizardState>;
  cancel?: boolean;
  // What the check after a repair finds.
  recheck?: FileCheck | null;
}) {
  const calls: unknown[][] = [];
  const told: string[] = [];
  const answers = [...(opts.answers ?? [])];
  const s: WizardState = {
    installs: [],
    wizardSource: "",
    chosenDir: "",
    errorText: "",
    fileCheck: null,
    cancelPressed: false,
    ...opts.state,
  };
  const ops: WizardOps = {
    async call(method, ...args) {
      calls.push([method, ...args]);
      if (opts.fail?.[method]) throw new Error(opts.fail[method]);
      if (method === "ChooseFolder" || method === "ChooseImage") {
        const a = answers.shift();
        if (a === undefined) throw new Error("no answer");
        return a;
      }
      if (method === "InstallAt") return opts.records?.[args[0] as string] ?? inst(args[0] as string, false, "");
      return null;
    },
    async runWork(kind, op) {
      calls.push(["runWork", kind]);
      s.errorText = "";
      s.cancelPressed = false;
      try {
        await op();
      } catch (e) {
        s.errorText = (e as Error).message;
      }
      if (opts.cancel) s.cancelPressed = true;
      return s.errorText === "" && !s.cancelPressed;
    },
    async runFileCheck() {
      calls.push(["runFileCheck"]);
      if (opts.recheck !== undefined) s.fileCheck = opts.recheck;
    },
    async loadInstalls() {
      calls.push(["loadInstalls"]);
    },
    tell(text) {
      told.push(text);
    },
  };
  return { s, ops, calls, told };
}

describe("disc install", () => {
  test.each([
    ["Skid.iso", "image", ["/d/Skid.iso", "/target"], [
      ["ChooseImage", "Choose Skid.iso"],
      ["ChooseFolder", "Choose an empty folder to install Skid in (about 8 GB)"],
      ["runWork", "data"],
      ["InstallGameFiles", "/d/Skid.iso", "", "/target"],
    ]],
    ["disc folder", "folder", ["/media/disc", "/target"], [
      ["ChooseFolder", "Choose the Skid disc drive or folder"],
      ["ChooseFolder", "Choose an empty folder to install Skid in (about 8 GB)"],
      ["runWork", "data"],
      ["InstallGameFiles", "/media/disc", "", "/target"],
    ]],
    ["source dialog cancelled", "image", [""], [["ChooseImage", "Choose Skid.iso"]]],
    ["target dialog cancelled", "folder", ["/media/disc", ""], [
      ["ChooseFolder", "Choose the Skid disc drive or folder"],
      ["ChooseFolder", "Choose an empty folder to install Skid in (about 8 GB)"],
    ]],
    ["a failing dialog stops quietly", "image", [], [["ChooseImage", "Choose Skid.iso"]]],
  ] as const)("%s", async (_, kind, answers, want) => {
    const w = world({ answers: [...answers] });
    await installFromDisc(w.ops, kind);
    expect(w.calls).toEqual(want);
    expect(w.s.errorText).toBe("");
  });
});

describe("choosing a folder on the local step", () => {
  const steamCopy = inst("/steam/common/Skid", true, "1.2");
  test("a folder without the game is refused before anything starts", async () => {
    const w = world({ answers: ["/empty"], state: { wizardSource: "local" } });
    await chooseGameFolder(w.s, w.ops);
    expect(w.s.errorText).toBe("That folder has no Skid.exe; choose the folder Skid is installed in.");
    expect(w.calls.map((c) => c[0])).toEqual(["ChooseFolder", "InstallAt"]);
    expect(w.calls[0]).toEqual(["ChooseFolder", "Choose your Skid folder, the one with Skid.exe in it"]);
  });
  test("a Steam-owned folder moves to the Steam step, listed once", async () => {
    const local = inst("/games/Skid", false, "1.0");
    const w = world({
      answers: [steamCopy.dir, steamCopy.dir],
      records: { [steamCopy.dir]: steamCopy },
      state: { wizardSource: "local", installs: [local, steamCopy], chosenDir: local.dir },
    });
    await chooseGameFolder(w.s, w.ops);
    await chooseGameFolder(w.s, w.ops);
    expect(w.s.installs).toEqual([steamCopy, local]);
    expect(w.s.wizardSource).toBe("steam");
    expect(w.s.chosenDir).toBe(steamCopy.dir);
  });
  test.each([
    ["cancelled", { answers: [""] }],
    ["failing InstallAt", { answers: ["/x"], fail: { InstallAt: "boom" } }],
  ])("%s changes nothing", async (_, opts) => {
    const w = world({ ...opts, state: { wizardSource: "local", chosenDir: "/a" } });
    await chooseGameFolder(w.s, w.ops);
    expect(w.s).toMatchObject({ wizardSource: "local", chosenDir: "/a", errorText: "" });
  });
});

test("cards keep the choice; Back leaves it", () => {
  const a = inst("/a", false, "1.0"), b = inst("/b", true, "1.2");
  const w = world({ state: { installs: [a, b] } });
  chooseSource(w.s, "steam");
  expect(w.s.chosenDir).toBe("/b");
  back(w.s);
  expect(w.s).toMatchObject({ wizardSource: "", chosenDir: "/b" });
  chooseSource(w.s, "disc");
  expect(w.s.chosenDir).toBe("");
});

describe("repairFrom", () => {
  test.each([
    ["success checks again", {}, { fileCheck: check }, true],
    ["failure is not followed by a check", { fail: { InstallGameFiles: "quit Skid first" } }, { fileCheck: check }, false],
    ["a cancel is not followed by a check", { cancel: true }, { fileCheck: check }, false],
    ["a dropped check is not redone", {}, { fileCheck: null }, false],
  ] as const)("%s", async (_, opts, state, again) => {
    const w = world({ ...opts, state });
    await repairFrom(w.s, w.ops, "D:\\Skid.iso");
    expect(w.calls.slice(0, 2)).toEqual([["runWork", "data"], ["InstallGameFiles", "D:\\Skid.iso", "", ""]]);
    expect(w.calls.some((c) => c[0] === "runFileCheck")).toBe(again);
  });

  test.each([
    ["repair", [], { ...check, source: "/remembered" }, ["InstallGameFiles", "/remembered", "", ""]],
    // The record's disc text is no argument of the repair.
    ["repair", [], { ...check, source: "/remembered", disc: "E:\\" }, ["InstallGameFiles", "/remembered", "", ""]],
    ["repairFromFolder", ["/media/disc"], check, ["InstallGameFiles", "/media/disc", "", ""]],
    ["repairFromImage", ["/d/Skid.iso"], check, ["InstallGameFiles", "/d/Skid.iso", "", ""]],
  ] as const)("%s button", async (action, answers, fileCheck, want) => {
    const w = world({ answers: [...answers], state: { fileCheck } });
    await runAction(w.s, w.ops, action);
    expect(w.calls).toContainEqual(want);
    expect(w.calls.at(-1)).toEqual(["runFileCheck"]);
  });

  // The word that the repair is done comes once nothing is bad any more.
  const clean: FileCheck = { ...check, bad: [] };
  test.each<[string, Parameters<typeof world>[0], FileCheck | null, string[]]>([
    ["the check after it finds nothing bad", {}, clean, [doneTexts.repaired]],
    ["a file is still bad", {}, check, []],
    ["the check after it was cancelled", {}, null, []],
    ["the repair failed", { fail: { InstallGameFiles: "quit Skid first" } }, clean, []],
    ["the repair was cancelled", { cancel: true }, clean, []],
  ])("done when %s?", async (_, opts, recheck, want) => {
    const w = world({ ...opts, recheck, state: { fileCheck: check } });
    await repairFrom(w.s, w.ops, "");
    expect(w.told).toEqual(want);
  });

  test("a cancelled disc dialog repairs nothing", async () => {
    const w = world({ answers: [""], state: { fileCheck: check } });
    await runAction(w.s, w.ops, "repairFromImage");
    expect(w.calls).toEqual([["ChooseImage", "Choose Skid.iso"]]);
  });
});

test("install sets up the chosen folder; Check again reloads the list", async () => {
  const w = world({ state: { wizardSource: "steam", chosenDir: "/steam/Skid" } });
  await runAction(w.s, w.ops, "install");
  await runAction(w.s, w.ops, "checkAgain");
  expect(w.calls).toEqual([["runWork", "setup"], ["SetUp", "/steam/Skid"], ["loadInstalls"]]);
});

describe("a set-up or a disc install that ends says so", () => {
  test.each([
    ["set-up", "install", [], {}, [doneTexts.setUp]],
    ["set-up failed", "install", [], { fail: { SetUp: "couldn't download" } }, []],
    ["set-up cancelled", "install", [], { cancel: true }, []],
    ["disc install", "discImage", ["/d/Skid.iso", "/target"], {}, [doneTexts.installed]],
    ["disc install failed", "discImage", ["/d/Skid.iso", "/target"], { fail: { InstallGameFiles: "disc unreadable" } }, []],
  ] as const)("%s", async (_, action, answers, opts, want) => {
    const w = world({ ...opts, answers: [...answers], state: { wizardSource: "steam", chosenDir: "/steam/Skid" } });
    await runAction(w.s, w.ops, action);
    expect(w.told).toEqual(want);
  });
});

test("the launcher update runs as work of its own kind", async () => {
  const w = world({ fail: { UpdateLauncher: "couldn't download the launcher installer" } });
  await updateLauncher(w.ops);
  expect(w.calls).toEqual([["runWork", "launcher"], ["UpdateLauncher"]]);
  expect(w.s.errorText).toBe("couldn't download the launcher installer");
});
