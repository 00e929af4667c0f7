// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { render } from "svelte/server";
import { describe, expect, test } from "vitest";
import Icon, { iconNames } from "./Icon.svelte";

// The markup without Svelte's hydration comments.
const markup = (body: string) => body.replace(/<!--[^]*?-->/g, "");

// The page draws Lucide's data itself; each icon must come out exactly as
// Lucide's own component draws it with the options the page used to give it.
describe("icons", () => {
  test.each(iconNames)("%s is Lucide's drawing", async (name) => {
    const Lucide = (await import(`@lucide/svelte/icons/${name}`)).default;
    const theirs = render(Lucide, { props: { class: "ic", size: 18, strokeWidth: 1.75, "aria-hidden": "true" } });
    const ours = render(Icon, { props: { name } });
    expect(markup(ours.body)).toBe(markup(theirs.body));
  });
});
