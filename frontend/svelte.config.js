// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

import { vitePreprocess } from "@sveltejs/vite-plugin-svelte";

export default {
  preprocess: vitePreprocess(),
  compilerOptions: {
    // A component's scoped class: Svelte's own hash of the component, with a
    // one-letter prefix instead of "svelte-". The class is written into every
    // scoped rule and element of the page, some 300 times.
    cssHash: ({ css, filename, hash }) => `s${hash(filename === "(unknown)" ? css : (filename ?? css))}`,
  },
};
