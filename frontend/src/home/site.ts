// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Skid Online's address as the page uses it: the `siteUrl` of the state, or
// the built-in one (the same build value the launcher itself starts with)
// before a state has arrived.
import type { State } from "../records";

declare const __SKID_SITE_URL__: string;

export const builtinSiteUrl: string = __SKID_SITE_URL__.replace(/\/+$/, "");

export function siteAddress(state: State | null): string {
  return state?.siteUrl || builtinSiteUrl;
}

export function backgroundPicture(state: State | null): string {
  return siteAddress(state) + "/img/uk_brighton_1.webp";
}
