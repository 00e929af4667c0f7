import { expect, test } from "vitest";
import { ease } from "./motion";

// Points of cubic-bezier(0.16, 1, 0.3, 1), found by bisecting the curve's
// parametric form for x.
test.each([
  [0, 0],
  [1, 1],
  [0.1, 0.4944],
  [0.25, 0.8256],
  [0.5, 0.9718],
  [0.9, 0.9999],
])("ease(%d) ≈ %d", (x, y) => {
  expect(ease(x)).toBeCloseTo(y, 3);
});

test("ease rises steadily", () => {
  let last = 0;
  for (let x = 0; x <= 1; x += 0.01) {
    const y = ease(x);
    expect(y).toBeGreaterThanOrEqual(last - 1e-9);
    last = y;
  }
});
