// The page's copy of the launcher's bound `Platform` enumeration.
export const Platform = {
  Windows: "windows",
  MacOS: "macos",
} as const;

export type Platform = (typeof Platform)[keyof typeof Platform];
