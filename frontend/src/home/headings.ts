// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Each home view's title and text.
import type { FileCheck, Progress, SkidEvent, State } from "../records";
import { dateRange } from "./dates";
import type { View } from "./view";
import { workTitle } from "./work";

export interface Heading {
  title: string;
  text: string;
}

export interface HeadingInput {
  view: View;
  state: State | null;
  busy: string;
  fileCheck: FileCheck | null;
  lastProgress: Progress | null;
  selectedEvent: SkidEvent | null;
}

export function heading({ view, state, busy, fileCheck, lastProgress, selectedEvent }: HeadingInput): Heading {
  switch (view) {
    case "loading":
      return { title: "Getting ready", text: "Checking for updates and your Skid Online sign-in." };
    case "work":
      return {
        title: lastProgress?.stage || workTitle(busy, fileCheck),
        text:
          busy === "check"
            ? "Comparing every game file with the Skid 1.2 manifest."
            : "You can keep using your " + "PC" + "; this window shows progress.",
      };
    case "signin":
      return {
        title: "Sign in to race online",
        text: "Sign in to Skid Online with Discord, and Skid starts already signed in to your Game Account, with your Event uploads set.",
      };
    case "offline":
      return {
        title: "Can't reach Skid Online",
        text: "LAN and split screen still work. Online sign-in and Event uploads come back when Skid Online does.",
      };
    case "noaccount":
      return {
        title: "Make a Game Account",
        text: "You race online as a Game Account. Make one on Skid Online, then come back here.",
      };
    case "ready":
      if (selectedEvent) {
        return { title: selectedEvent.name, text: dateRange(selectedEvent) + " · Races you play here are uploaded to this Event" };
      }
      return {
        title: "Online play",
        text: (state?.events ?? []).length > 0
          ? "No Event selected, so races are not uploaded."
          : "You're not in an Event, so races are not uploaded.",
      };
    default:
      return { title: "", text: "" };
  }
}
