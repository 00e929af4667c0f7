// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A launcher for the page's unit tests: each call answers as the test says,
// with the arguments its type gives it; a call the test leaves out succeeds
// with nothing (an empty list for Installs). Every call is written to `log`
// as [name, ...arguments] when one is given.
import type { Api, Operation } from "../records";

export type Answers = { [N in Operation]?: (...args: Parameters<Api[N]>) => Promise<unknown> };

export function fakeApi(answers: Answers = {}, log?: unknown[][]): Api {
  return new Proxy({} as Api, {
    get: (_t, name: string) =>
      (...args: unknown[]) => {
        log?.push([name, ...args]);
        const answer = (answers as Record<string, ((...a: unknown[]) => Promise<unknown>) | undefined>)[name];
        return answer ? answer(...args) : Promise.resolve(name === "Installs" ? [] : null);
      },
  });
}

// An answer that fails with the launcher's error text.
export const fail = (text: string) => async (): Promise<never> => {
  throw new Error(text);
};

