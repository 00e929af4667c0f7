// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The text of a failed call or operation, as the player sees it: the
// launcher's own error text, unchanged.
export function failureText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}
