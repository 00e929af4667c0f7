// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A button that has just appeared takes no pointer for a moment, so that a
// click meant for what stood there before (the second click of a double
// click, a click already on its way) doesn't land on it. The keyboard works
// at once. The mark is an attribute of its own, which the components' class
// bindings leave alone.
export const freshFor = 400;

export function fresh(node: HTMLElement): { destroy(): void } {
  node.setAttribute("data-fresh", "");
  const timer = setTimeout(() => node.removeAttribute("data-fresh"), freshFor);
  return { destroy: () => clearTimeout(timer) };
}
