import { expect, test } from "vitest";
import { tabKey } from "./tabs";

test.each([
  ["online", "ArrowDown", "display"],
  ["folders", "ArrowDown", "feed"],
  ["feed", "ArrowDown", "online"],
  ["online", "ArrowUp", "feed"],
  ["display", "ArrowUp", "online"],
  ["game", "ArrowLeft", null],
  ["game", "Tab", null],
  ["game", "Enter", null],
] as const)("%s + %s → %s", (from, key, to) => {
  expect(tabKey(from, key)).toBe(to);
});
