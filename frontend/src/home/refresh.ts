// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The silent refresh: a fresh `State` merged into what the page shows, so
// that the player's choices survive as long as they stay valid and a notice
// stays until the next full load.
import type { State } from "../records";

export interface Shown {
  state: State;
  selectedAccountId: number;
  selectedEventId: number;
}

const ids = (list: { id: number }[] | null) => new Set((list ?? []).map((x) => x.id));

// busy: the busy kind when the fresh record arrived; a result that arrives
// after work started is dropped (null).
export function mergeRefresh(shown: Shown, fresh: State, busy: string): Shown | null {
  if (busy) return null;
  let { selectedAccountId, selectedEventId } = shown;
  if (!ids(fresh.gameAccounts).has(selectedAccountId)) selectedAccountId = fresh.accountId;
  const freshEvents = ids(fresh.events);
  if (selectedEventId !== 0) {
    if (!freshEvents.has(selectedEventId)) selectedEventId = fresh.eventId;
  } else {
    // "No Event" stays chosen until an Event shows up that wasn't listed.
    const known = ids(shown.state.events);
    if ([...freshEvents].some((id) => !known.has(id))) selectedEventId = fresh.eventId;
  }
  const notice = fresh.notice || shown.state.notice;
  return { state: { ...fresh, notice }, selectedAccountId, selectedEventId };
}
