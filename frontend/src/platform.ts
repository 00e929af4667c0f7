// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's copy of the launcher's bound `Platform` enumeration.
export const Platform = {
  Windows: "windows",
  MacOS: "macos",
} as const;

export type Platform = (typeof Platform)[keyof typeof Platform];
