// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's copy of the launcher's bound `Platform` enumeration, written by
// the native test BoundOperations.PageListIsTheApps from the window's options
// (src/app/app_window.cpp); do not edit. After changing them, run the test
// with SKID_WRITE_PAGE_OPERATIONS=1 to write this file again.
export const Platform = {
  Windows: "windows",
  MacOS: "macos",
} as const;

export type Platform = (typeof Platform)[keyof typeof Platform];
