// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The end-to-end world for the Windows launcher: the same fake world and
// release host on 127.0.0.1, with the Windows build's launcher run under
// Wine in the prefix scripts/test-windows keeps up (WINEPREFIX, a running
// wineserver). What the launcher reads from Windows comes from the prefix:
// Steam's folder from the registry, its data under the prefix's AppData,
// its sign-in in the prefix's Credential Manager; each world starts from a
// clean slate there.
import { execFile, spawn } from "node:child_process";
import { copyFileSync, existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { promisify } from "node:util";
import { World, firstLine } from "../world.js";

const run = promisify(execFile);
const root = path.resolve(import.meta.dirname, "..", "..");
export const windowsBuild = path.resolve(process.env.SKID_WINDOWS_BUILD ?? path.join(root, "build-windows"));
const launcherExe = path.join(windowsBuild, "skid-launcher.exe");
const prefix = process.env.WINEPREFIX;

// The launcher's keys in the prefix.
const credentials = "HKCU\\Software\\Wine\\Credential Manager";
const steamKey = "HKCU\\Software\\Valve\\Steam";

// Wine's programs, quiet.
const quiet = (program, ...args) => run(program, args, { env: { ...process.env, WINEDEBUG: "-all" } });
const reg = (...args) => quiet("wine", "reg", ...args);

// A folder Windows names by a variable (APPDATA, TEMP), as a Linux path.
async function windowsFolder(variable) {
  const { stdout } = await quiet("wine", "cmd", "/c", `echo %${variable}%`);
  return (await quiet("winepath", "-u", stdout.trim())).stdout.trim();
}

export class WineWorld extends World {
  // Wine's drive Z: is the Linux root.
  native(p) {
    return "Z:" + path.resolve(p).replaceAll("/", "\\");
  }

  async prepare() {
    if (!prefix) throw new Error("WINEPREFIX isn't set: run these tests through scripts/test-windows");
    // The Windows Patch on offer carries the Windows build of the fake installer.
    const feed = JSON.parse(this.host.feed);
    await this.host.offerPatch(feed.version, path.join(windowsBuild, "testing", "skid-fake-installer.exe"));

    // Steam as Windows has it: its folder in the registry, its library file
    // naming folders with drive letters.
    const steam = path.join(this.sb, "steam");
    const vdf = path.join(steam, "steamapps", "libraryfolders.vdf");
    const escaped = this.native(steam).replaceAll("\\", "\\\\");
    writeFileSync(vdf, readFileSync(vdf, "utf8").replace(`"${steam}"`, `"${escaped}"`));
    await reg("add", steamKey, "/v", "SteamPath", "/t", "REG_SZ", "/d", this.native(steam), "/f");
    copyFileSync(path.join(windowsBuild, "testing", "skid-test-child.exe"), path.join(steam, "steam.exe"));

    // No settings, log or sign-in left by an earlier world.
    this.dataDir = path.join(await windowsFolder("APPDATA"), "Skid LAN CE");
    rmSync(this.dataDir, { recursive: true, force: true });
    await reg("delete", credentials, "/f").catch(() => {}); // absent: nothing to delete

    this.env.SKID_RECORDER_OUT = this.native(this.launched);
    this.env.SKID_TEST_DIALOGS = this.native(this.dialogs);
    // Served in the window's place, the launcher ends once no page has been
    // there for a while; these tests reach it through calls alone, which a
    // loaded machine may space out: a test of that end sets its own.
    this.env.SKID_BROWSER_UNWATCHED_SECONDS = "300";
    // Wine's browser is winebrowser, which hands addresses to xdg-open: with
    // no desktop, xdg-open starts $BROWSER, the fake one.
    for (const name of ["DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"]) delete this.env[name];
    this.env.WINEDEBUG = "-all";
  }

  // Starts the Windows launcher under Wine: its browser shell, asked for with
  // "--browser" by default; without it the launcher finds no WebView2
  // Runtime in the prefix and asks the player (a dialog answer) first.
  async launch(args = ["--browser"], options = {}) {
    this.log = "";
    this.launcher = this.start(args, options);
    this.launcher.stderr.on("data", (d) => (this.log += d));
    // Windows ends its lines with CR LF.
    this.address = (await firstLine(this.launcher, 60_000, () => this.log)).trim();
  }

  // Starts the launcher without "--browser" (args: a link, say): it meets
  // the missing runtime's question, which the first answer here takes
  // ("browser"), and the rest go to the page's dialogs. Gives the file the
  // fake system browser writes the page it was given to.
  async launchTakingBrowser(args, ...dialogAnswers) {
    this.answer("browser", ...dialogAnswers);
    const opened = path.join(this.sandbox, "opened.html");
    this.env.SKID_BROWSER_PAGE = opened;
    await this.launch(args);
    return opened;
  }

  // One more start of the launcher, in this world's environment. Wine sets
  // %APPDATA% from the prefix's registry in the first Windows process it
  // starts: another folder (appData, a Windows path) reaches the launcher
  // only through a parent Windows process, cmd.
  start(args, { appData } = {}) {
    if (!appData)
      return spawn("wine", [launcherExe, ...args], { env: this.env, stdio: ["ignore", "pipe", "pipe"], detached: true });
    // Wine quotes an argument holding quotes with backslashes, which cmd
    // doesn't read: the line can hold none.
    const line = `set APPDATA=${appData}&& ${this.native(launcherExe)} ${args.join(" ")}`;
    if (/[\s"]/.test(appData) || /[\s"]/.test(launcherExe) || args.some((a) => /[\s"&|<>^]/.test(a)))
      throw new Error(`can't start the launcher through cmd with spaces or quotes: ${line}`);
    return spawn("wine", ["cmd", "/c", line], { env: this.env, stdio: ["ignore", "pipe", "pipe"], detached: true });
  }

  // The window's runtime is the stand-in the Windows build makes
  // (testing/fake_webview2): told what to play through its variables
  // (hang: a step whose completion never comes; fail: "browser:N" or
  // "renderer:N"). Gives the file where it notes what it did.
  useStandInRuntime({ hang, fail } = {}) {
    const notes = path.join(this.sandbox, "runtime.log");
    this.env.WEBVIEW2_BROWSER_EXECUTABLE_FOLDER = this.native(path.join(windowsBuild, "testing", "fake-webview2"));
    this.env.SKID_FAKE_WEBVIEW2_LOG = this.native(notes);
    if (hang) this.env.SKID_FAKE_WEBVIEW2_HANG = hang;
    if (fail) this.env.SKID_FAKE_WEBVIEW2_FAIL = fail;
    return notes;
  }

  // Wine's reg, on the prefix's registry.
  reg(...args) {
    return reg(...args);
  }

  // The launcher's log so far ("" before it has one).
  launcherLog() {
    const file = path.join(this.dataDir, "launcher.log");
    return existsSync(file) ? readFileSync(file, "utf8") : "";
  }

  // Whether the running launcher's page has its window: until then a link
  // handed over is only remembered. A dialog tells: with no answer left it
  // fails saying so, before the window it says the window isn't open yet.
  async windowOpen() {
    try {
      await this.call("ChooseImage", "?");
    } catch (e) {
      return /no dialog answer left/.test(e.message);
    }
    return false;
  }
}
