// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The sections of the settings sheet and the game settings each one edits,
// in the order the sheet shows them.
import type { IconName } from "../Icon.svelte";

export type SectionId = "online" | "display" | "game" | "folders" | "feed" | "help" | "about";

export interface Section {
  id: SectionId;
  label: string;
  icon: IconName;
}

export const sections: Section[] = [
  { id: "online", label: "Online", icon: "globe" },
  { id: "display", label: "Display", icon: "monitor" },
  { id: "game", label: "Game", icon: "gamepad-2" },
  { id: "folders", label: "Folders", icon: "folder-open" },
  { id: "feed", label: "Game-state feed", icon: "radio" },
  // The launcher's own sections: a report for whoever helps, and the
  // licences. They edit no setting.
  { id: "help", label: "Help", icon: "life-buoy" },
  { id: "about", label: "About", icon: "info" },
];

// Sections that show the launcher's own panes, which need no settings file.
export const ownSections: SectionId[] = ["help", "about"];

// "feed" rows are edited only by the feed section's own controls.
export type RowKind = "text" | "select" | "switch" | "folder" | "feed";

export interface Choice {
  value: string;
  label: string;
}

export interface Row {
  key: string;
  section: SectionId;
  kind: RowKind;
  label: string;
  help: string;
  placeholder: string;
  default: string;
  choices: Choice[];
  // Follows a stored value that isn't one of the choices ("2.5" shows as 2.5×).
  unit: string;
}

function row(key: string, section: SectionId, kind: RowKind, label: string, more: Partial<Row> = {}): Row {
  return { key, section, kind, label, help: "", placeholder: "", default: "", choices: [], unit: "", ...more };
}

export const rows: Row[] = [
  row("LobbyServerURL", "online", "text", "Lobby Server", {
    help: "Leave empty for Skid Online. Only for a custom server.",
    placeholder: "Skid Online (default)",
  }),
  row("Relay", "online", "select", "Relay", {
    help: "Routes races through Skid Online when your network blocks direct connections.",
    default: "auto",
    choices: [
      { value: "auto", label: "Automatic" },
      { value: "on", label: "Always" },
      { value: "off", label: "Never" },
    ],
  }),
  row("Offline", "online", "switch", "Offline mode", { help: "No network at all.", default: "0" }),
  row("DrawDistance", "display", "select", "Draw distance", {
    help: "How far ahead scenery is drawn.",
    choices: [
      { value: "", label: "Game setting" },
      { value: "1.5", label: "1.5×" },
      { value: "2", label: "2×" },
      { value: "3", label: "3×" },
    ],
    unit: "×",
  }),
  row("Bloom", "display", "select", "Bloom", {
    help: "The glow around lights and bright surfaces.",
    choices: [
      { value: "", label: "On" },
      { value: "0", label: "Off" },
    ],
  }),
  row("SkipIntro", "game", "switch", "Skip intros", { help: "Boot logos and pre-race videos.", default: "0" }),
  row("DiscordPresence", "game", "switch", "Discord Rich Presence", {
    help: "Shows what you're racing on your Discord profile.",
    default: "1",
  }),
  row("CrashUpload", "game", "switch", "Send crash reports", {
    help: "Anonymous: the crash log and game version, kept 30 days.",
    default: "0",
  }),
  row("GameDir", "folders", "folder", "Game folder"),
  row("SaveDir", "folders", "folder", "Save folder"),
  row("StateFeedPort", "feed", "feed", "Serve the feed", {
    help: "A local websocket of live race data for overlays and live timing.",
  }),
  row("StateFeedListen", "feed", "text", "Listen address", {
    help:
      "An IPv4 address, or 0.0.0.0 for all. Empty keeps the feed on this PC only. " +
      "Anyone on your LAN can then watch the read-only feed; commands still need the token.",
    placeholder: "127.0.0.1 (this PC only)",
  }),
  row("FeedCommandToken", "feed", "feed", "Command token", {
    help: "A client that connects with ?token=<token> can send commands. Empty means the feed is read-only.",
  }),
  row("RecordRaces", "feed", "switch", "Save multiplayer races", {
    help: "Writes each LAN or online race to a .jsonl file in the races folder, with or without the websocket.",
    default: "0",
  }),
];

export function rowsOf(section: SectionId): Row[] {
  return rows.filter((r) => r.section === section);
}

export function rowByKey(key: string): Row {
  const found = rows.find((r) => r.key === key);
  if (!found) throw new Error(`no settings row ${key}`);
  return found;
}
