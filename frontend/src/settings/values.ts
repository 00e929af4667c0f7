// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The sheet's working values: read from the settings file's texts, compared
// with what was last saved.
import { rows, rowsOf, type Row, type SectionId } from "./rows";

// A bool for "switch" rows, a text for all others.
export type Value = string | boolean;
export type Values = Record<string, Value>;

// On for "true", "yes" or "on" in any letter case, or for a number other than
// zero at the start (after leading white space, with an optional sign):
// 1, 2, -1 and 5x are on; 0, "", false, no and off are off.
export function parseSwitch(text: string): boolean {
  const lower = text.toLowerCase();
  if (lower === "true" || lower === "yes" || lower === "on") return true;
  const number = /^\s*[+-]?(\d+)/.exec(text);
  return number !== null && /[1-9]/.test(number[1]);
}

// A stored value that is a choice in another letter case ("Auto") takes the
// choice's spelling; anything else stays as stored.
export function normaliseSelect(row: Row, text: string): string {
  if (row.choices.some((c) => c.value === text)) return text;
  const lower = text.toLowerCase();
  return row.choices.some((c) => c.value === lower) ? lower : text;
}

// The working values for what the file holds: a key missing from the file
// takes its row's default (a key present but empty stays empty).
export function loadValues(stored: Record<string, string>): Values {
  const values: Values = {};
  for (const row of rows) {
    const text = Object.hasOwn(stored, row.key) ? String(stored[row.key]) : row.default;
    if (row.kind === "switch") values[row.key] = parseSwitch(text);
    else if (row.kind === "select") values[row.key] = normaliseSelect(row, text);
    else values[row.key] = text;
  }
  return values;
}

export function changed(values: Values | null, saved: Values, key: string): boolean {
  return values !== null && values[key] !== saved[key];
}

export function hasChanges(values: Values | null, saved: Values): boolean {
  return rows.some((r) => changed(values, saved, r.key));
}

export function sectionChanged(values: Values | null, saved: Values, section: SectionId): boolean {
  return rowsOf(section).some((r) => changed(values, saved, r.key));
}

// The drop-down's entries: the row's choices, and the current value with the
// row's unit when it isn't one of them (a stored "2.5" shows as "2.5×").
export function selectChoices(row: Row, value: string): { value: string; label: string }[] {
  if (row.choices.some((c) => c.value === value)) return row.choices;
  return [...row.choices, { value, label: value + row.unit }];
}
