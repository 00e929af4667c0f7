// The text of a failed call or operation, as the player sees it: the
// launcher's own error text, unchanged.
export function failureText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}
