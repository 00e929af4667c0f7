// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Marks a scrolling box while more of it lies below ("data-more") or above
// ("data-above") what shows, so that its style can fade the edge where it
// continues. Looked at again on every scroll, resize and change inside.
export function scrollHint(node: HTMLElement): { destroy(): void } {
  const look = () => {
    const below = node.scrollHeight - node.clientHeight - node.scrollTop > 1;
    node.toggleAttribute("data-more", below);
    node.toggleAttribute("data-above", node.scrollTop > 1);
  };
  look();
  node.addEventListener("scroll", look, { passive: true });
  const resized = new ResizeObserver(look);
  resized.observe(node);
  const changed = new MutationObserver(look);
  changed.observe(node, { childList: true, subtree: true, attributes: true });
  return {
    destroy() {
      node.removeEventListener("scroll", look);
      resized.disconnect();
      changed.disconnect();
    },
  };
}
