// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/// <reference types="svelte" />
/// <reference types="vite/client" />
