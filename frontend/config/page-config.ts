// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The build values the page shares with the native side, and the
// Content-Security-Policy they give the page.

export interface PageConfig {
  // Skid Online's built-in base address (SKID_BUILTIN_SITE_URL).
  siteUrl: string;
  // Further origins for avatar pictures, separated by spaces.
  imageHosts: string;
  // A development build also shows pictures from a Skid Online on 127.0.0.1.
  devBuild: boolean;
}

function origin(address: string): string {
  try {
    return new URL(address).origin;
  } catch {
    return "";
  }
}

// The scheme the WebKitGTK window serves the page under (src/shell/gtk).
const webkitScheme = "skid-app:";

// Scripts, styles, fonts and calls from the page itself only: no inline
// script and no eval. Pictures from the page, the site (the background) and
// the avatar hosts.
export function contentSecurityPolicy(config: PageConfig): string {
  const images = ["'self'", origin(config.siteUrl), ...config.imageHosts.split(/\s+/).map(origin)];
  if (config.devBuild) images.push("http://127.0.0.1:*");
  const unique = [...new Set(images.filter((s) => s && s !== "null"))];
  return [
    "default-src 'none'",
    "script-src 'self'",
    "style-src 'self'",
    // WebKitGTK doesn't count fonts from the window's own scheme as 'self'.
    `font-src 'self' ${webkitScheme}`,
    `img-src ${unique.join(" ")}`,
    "connect-src 'self'",
    "base-uri 'none'",
    "form-action 'none'",
  ].join("; ");
}
