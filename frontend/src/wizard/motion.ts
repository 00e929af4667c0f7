// The page's motion for the parts in these folders: one easing, two
// durations, both zero when the system asks for reduced motion.
import type { TransitionConfig } from "svelte/transition";

// cubic-bezier(0.16, 1, 0.3, 1) as a function of progress: finds the curve's
// parameter for x by Newton's method (bisection when the slope is flat).
function cubicBezier(x1: number, y1: number, x2: number, y2: number): (x: number) => number {
  const at = (a: number, b: number, t: number) => ((1 - 3 * b + 3 * a) * t + (3 * b - 6 * a)) * t * t + 3 * a * t;
  const slope = (a: number, b: number, t: number) => 3 * (1 - 3 * b + 3 * a) * t * t + 2 * (3 * b - 6 * a) * t + 3 * a;
  return (x) => {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    let t = x;
    for (let i = 0; i < 8; i++) {
      const d = slope(x1, x2, t);
      if (Math.abs(d) < 1e-6) break;
      t -= (at(x1, x2, t) - x) / d;
    }
    if (!(t >= 0 && t <= 1) || Math.abs(at(x1, x2, t) - x) > 1e-5) {
      let lo = 0;
      let hi = 1;
      t = x;
      for (let i = 0; i < 40; i++) {
        if (at(x1, x2, t) < x) lo = t;
        else hi = t;
        t = (lo + hi) / 2;
      }
    }
    return at(y1, y2, t);
  };
}

export const ease = cubicBezier(0.16, 1, 0.3, 1);

function reduced(): boolean {
  return typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;
}

export const shortMs = () => (reduced() ? 0 : 150);
export const longMs = () => (reduced() ? 0 : 400);

// Old content: fades out with a 4 px defocus.
export function viewOut(_: Element): TransitionConfig {
  return { duration: shortMs(), easing: ease, css: (t) => `opacity: ${t}; filter: blur(${(1 - t) * 4}px)` };
}

// New content, once the old has gone: fades in from 10 px lower with a 6 px defocus.
export function viewIn(_: Element): TransitionConfig {
  return {
    delay: shortMs(),
    duration: longMs(),
    easing: ease,
    css: (t, u) => `opacity: ${t}; transform: translateY(${u * 10}px); filter: blur(${u * 6}px)`,
  };
}

// A settings pane: fades in while sliding 8 px from the right.
export function paneIn(_: Element): TransitionConfig {
  return { duration: longMs(), easing: ease, css: (t, u) => `opacity: ${t}; transform: translateX(${u * 8}px)` };
}
