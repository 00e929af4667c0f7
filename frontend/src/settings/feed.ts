// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game-state feed: served or not, on which port and address, and the
// address an overlay connects to.
import type { Values } from "./values";

const text = (values: Values, key: string): string => {
  const v = values[key];
  return typeof v === "string" ? v : "";
};

export const defaultFeedPort = "9000";

export function feedOn(values: Values): boolean {
  return text(values, "StateFeedPort") !== "";
}

// Turning the feed on serves it on the usual port; off empties the port.
export function setFeedOn(values: Values, on: boolean): void {
  values.StateFeedPort = on ? defaultFeedPort : "";
}

// The port the text spells in decimal digits; 0 when it holds anything else.
export function feedPort(values: Values): number {
  const port = text(values, "StateFeedPort").trim();
  return /^\d+$/.test(port) ? Number(port) : 0;
}

export function portValid(values: Values): boolean {
  const port = feedPort(values);
  return port >= 1 && port <= 65535;
}

const octet = "(25[0-5]|2[0-4]\\d|1?\\d?\\d)";
// Four numbers 0 to 255 joined by dots; one or two digits may lead with a
// zero (01), three may not (001, 099).
export const ipv4 = new RegExp(`^(${octet}\\.){3}${octet}$`);

export function listenValid(values: Values): boolean {
  const listen = text(values, "StateFeedListen").trim();
  return listen === "" || ipv4.test(listen);
}

// Where this PC reaches the feed: the listen address, or the loopback when
// the feed listens everywhere or only here.
export function feedHost(values: Values): string {
  const listen = text(values, "StateFeedListen").trim();
  return listen !== "" && listen !== "0.0.0.0" ? listen : "127.0.0.1";
}

export function feedUrl(values: Values): string {
  return "ws://" + feedHost(values) + ":" + feedPort(values);
}
