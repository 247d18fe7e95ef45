/** How many openings of the overlay show the key panel. */
export const KEY_HINT_OPENINGS = 3;
const KEY = "vornic.overlay.keyHintShown";

type Store = Pick<Storage, "getItem" | "setItem">;

/**
 * Whether this opening shows the key panel, counting it when it does. The count lives in the
 * page's storage; a storage that cannot be read (or holds no number) counts as none shown yet, and
 * one that cannot be written still lets the panel show.
 */
export function takeKeyHintTurn(store: Store | null): boolean {
  let shown = 0;
  try {
    const n = Number(store?.getItem(KEY) ?? 0);
    shown = Number.isInteger(n) && n >= 0 ? n : 0;
  } catch {
    shown = 0;
  }
  if (shown >= KEY_HINT_OPENINGS) return false;
  try {
    store?.setItem(KEY, String(shown + 1));
  } catch {
    // Shown all the same.
  }
  return true;
}

/** The page's storage, or null where the engine gives the page none. */
export function pageStorage(): Store | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}
