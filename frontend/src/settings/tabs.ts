// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The keyboard on the section tabs: Arrow Down and Arrow Up step through the
// sections, wrapping at both ends; other keys do nothing.
import { sections, type SectionId } from "./rows";

// The section a key moves to from `current`; null when the key isn't ours.
export function tabKey(current: SectionId, key: string): SectionId | null {
  const step = key === "ArrowDown" ? 1 : key === "ArrowUp" ? -1 : 0;
  if (step === 0) return null;
  const at = sections.findIndex((s) => s.id === current);
  return sections[(at + step + sections.length) % sections.length].id;
}
