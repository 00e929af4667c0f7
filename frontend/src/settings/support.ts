// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The support report as the Help section shows it and as "Copy report"
// puts it on the clipboard: plain text, ready to paste into a chat. The
// launcher has already taken the player's home folder and user name out
// of the paths and log lines; nothing here adds anything that names them.
import type { SupportReport } from "../records";

export interface Fact {
  label: string;
  value: string;
}

// The facts a helper asks for first, in the order they are asked.
export function facts(r: SupportReport): Fact[] {
  return [
    { label: "Launcher", value: `${r.version} (${r.build})` },
    { label: "System", value: r.system },
    { label: "Web runtime", value: r.webRuntime },
    { label: "Data folder", value: r.dataDir },
    { label: "Game folder", value: r.gameDir || "None chosen" },
    { label: "Game version", value: r.gameVersion || "Unknown" },
    { label: "Windows Patch", value: r.patchVersion || "Not installed" },
    { label: "Last file check", value: checkText(r.badFiles) },
    { label: "Signed in", value: r.signedIn ? "Yes" : "No" },
    { label: "Last crash", value: r.crashFile || "None" },
  ];
}

function checkText(bad: number | null): string {
  if (bad === null) return "None since the launcher started";
  if (bad === 0) return "Every file is as it should be";
  return bad === 1 ? "1 bad file" : `${bad} bad files`;
}

// The whole report: the facts, then the log's last lines.
export function reportText(r: SupportReport): string {
  const lines = ["Skid LAN CE Launcher support report", ""];
  for (const f of facts(r)) lines.push(`${f.label}: ${f.value}`);
  lines.push("", `The last ${r.log.length} lines of launcher.log:`, ...r.log);
  return lines.join("\n") + "\n";
}
