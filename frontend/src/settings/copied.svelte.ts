// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// "Copied" on a copy button for a moment after its text went to the
// clipboard; a failed copy is reported instead. One per pane; `what` tells
// which of the pane's buttons copied last.
import { failureText } from "../errors";

// How long "Copied" shows.
export const copiedFor = 1600;

export class Copied<K extends string> {
  what = $state<K | "">("");
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    private readonly copy: (text: string) => Promise<void>,
    private readonly seterror: (text: string) => void,
  ) {}

  async run(what: K, text: string): Promise<void> {
    try {
      await this.copy(text);
    } catch (e) {
      this.seterror(failureText(e));
      return;
    }
    this.what = what;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => (this.what = ""), copiedFor);
  }

  // When the pane goes.
  stop(): void {
    clearTimeout(this.timer);
  }
}
