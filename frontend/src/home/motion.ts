// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's motion: one easing, a short and a long duration, and none at all
// when the system asks for reduced motion. The same values are in app.css for
// the motion done by style sheets.
import bezier from "bezier-easing";
import type { TransitionConfig } from "svelte/transition";

export const ease = bezier(0.16, 1, 0.3, 1);
export const short = 150;
export const long = 400;

function reduced(): boolean {
  return typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;
}

const time = (ms: number) => (reduced() ? 0 : ms);

// The old view fades out with a slight defocus...
export function viewOut(_node: Element): TransitionConfig {
  return { duration: time(short), easing: ease, css: (t) => `opacity: ${t}; filter: blur(${(1 - t) * 4}px)` };
}

// ...then the new one comes in from a little lower, coming into focus.
export function viewIn(_node: Element): TransitionConfig {
  return {
    delay: time(short),
    duration: time(long),
    easing: ease,
    css: (t) => `opacity: ${t}; transform: translateY(${(1 - t) * 10}px); filter: blur(${(1 - t) * 6}px)`,
  };
}

// The error banner drops in and rises out.
export function bannerMove(_node: Element): TransitionConfig {
  return { duration: time(long), easing: ease, css: (t) => `opacity: ${t}; transform: translateY(${(t - 1) * 8}px)` };
}
