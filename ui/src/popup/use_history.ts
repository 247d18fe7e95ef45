import { useEffect, useRef, useState } from "preact/hooks";
import { errorText, ipc, onHistoryChanged } from "../shared/ipc";
import type { ActivateMode, ClipItem, SkippedCopy } from "../shared/types";
import { REVEAL_MS, reuseItems, selectionAfterLoad } from "./logic";

export type HistoryState = {
  query: string;
  items: ClipItem[];
  selected: number;
  error: string | null;
  loaded: boolean;
  /** The last copy the core left out for its size, told on this opening only. */
  skipped: SkippedCopy | null;
  /** A masked secret shown for a moment (its own text), or null. */
  revealed: { id: number; text: string } | null;
};

const INITIAL: HistoryState = {
  query: "",
  items: [],
  selected: 0,
  error: null,
  loaded: false,
  skipped: null,
  revealed: null,
};

/**
 * The popup's state and what changes it: loads of the list, the search text, the selection and
 * the history commands. Starts with the first load and says the window is ready after it.
 */
export function useHistory() {
  const [state, setState] = useState<HistoryState>(INITIAL);
  // Handlers registered once read the latest state through this ref.
  const current = useRef(state);
  current.current = state;
  // Applied at once, so that a load started right after a change sees the new query.
  const update = (fn: (s: HistoryState) => HistoryState) => {
    const next = fn(current.current);
    current.current = next;
    setState(next);
  };
  // Loads overlap while the user types. An answer that arrives after the answer to a later
  // request is stale and dropped, so that an old query's list never replaces the current one.
  const loads = useRef({ sent: 0, applied: 0 }).current;

  const load = async (keepId?: number) => {
    const n = ++loads.sent;
    try {
      const items = await ipc.historyList(current.current.query);
      if (n < loads.applied) return;
      loads.applied = n;
      update((s) => ({
        ...s,
        items: reuseItems(s.items, items),
        selected: selectionAfterLoad(items, s.selected, keepId),
        error: null,
        loaded: true,
      }));
    } catch (e) {
      if (n < loads.applied) return;
      loads.applied = n;
      update((s) => ({ ...s, error: errorText(e), loaded: true }));
    }
  };

  const fail = (e: unknown) => update((s) => ({ ...s, error: errorText(e) }));

  // The operations stay the same objects for the page's life, so that rows handed them are
  // not drawn again for their sake.
  const ops = useRef({
    current: () => current.current,
    setQuery(query: string) {
      update((s) => ({ ...s, query, selected: 0 }));
      void load();
    },
    select(index: number) {
      update((s) => ({ ...s, selected: index }));
    },
    moveBy(fn: (s: HistoryState) => number) {
      update((s) => ({ ...s, selected: fn(s) }));
    },
    activate(item: ClipItem | undefined, mode: ActivateMode) {
      if (item) ipc.historyActivate(item.id, mode).catch(fail);
    },
    paste(item: ClipItem) {
      ipc.historyActivate(item.id, "paste").catch(fail);
    },
    async togglePin(item: ClipItem | undefined) {
      if (!item) return;
      try {
        await ipc.historySetPinned(item.id, !item.pinned);
      } catch (e) {
        return fail(e);
      }
      await load(item.id);
    },
    async remove(item: ClipItem | undefined) {
      if (!item) return;
      try {
        await ipc.historyDelete(item.id);
      } catch (e) {
        return fail(e);
      }
      await load();
    },
    /** Shows a masked secret's own text for REVEAL_MS, then masks it again. */
    async reveal(item: ClipItem | undefined) {
      if (!item?.secretKind) return;
      let text: string;
      try {
        text = await ipc.historyGetText(item.id);
      } catch (e) {
        return fail(e);
      }
      const revealed = { id: item.id, text };
      update((s) => ({ ...s, revealed }));
      setTimeout(() => update((s) => (s.revealed === revealed ? { ...s, revealed: null } : s)), REVEAL_MS);
    },
    /** Opens an image clip in the overlay to edit it again; the popup closes. */
    edit(item: ClipItem | undefined) {
      if (item?.kind === "image") ipc.historyEdit(item.id).catch(fail);
    },
    /** Pins an image clip on the screen next to the pointer; the popup closes. */
    pinToScreen(item: ClipItem | undefined) {
      if (item?.kind === "image") ipc.historyPin(item.id).catch(fail);
    },
    close() {
      ipc.popupClose().catch(fail);
    },
  }).current;

  // Start: subscribe, run the first load, then let the core show the window, whatever the outcome.
  useEffect(() => {
    let unsubscribe: (() => void) | null = null;
    let gone = false;
    onHistoryChanged(() => void load()).then(
      (off) => (gone ? off() : (unsubscribe = off)),
      () => {},
    );
    const first = load();
    // A copy left out for its size since the last opening is told in the status line; the core
    // hands it over once. It is only news: when it cannot be had, the popup opens without it.
    const skipped = ipc.historySkipped().then(
      (copy) => copy && update((s) => ({ ...s, skipped: copy })),
      () => {},
    );
    void Promise.all([first, skipped]).then(() => ipc.windowReady().catch(() => {}));
    return () => {
      gone = true;
      unsubscribe?.();
    };
  }, []);

  return { state, ops };
}
