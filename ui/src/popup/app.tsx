import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { Search } from "lucide-preact";
import { errorText, ipc, onHistoryChanged } from "../shared/ipc";
import type { ActivateMode, ClipItem } from "../shared/types";
import { Kbd } from "../shared/controls";
import { Icon } from "../icons/icon";
import { ClipList, LIST_ID } from "./clip_list";
import { rowId } from "./clip_row";
import { keyAction, moveSelection, reuseItems, selectionAfterLoad } from "./logic";

type State = {
  query: string;
  items: ClipItem[];
  selected: number;
  error: string | null;
  loaded: boolean;
};

const INITIAL: State = { query: "", items: [], selected: 0, error: null, loaded: false };

export function App() {
  const [state, setState] = useState<State>(INITIAL);
  // Handlers registered once read the latest state through this ref.
  const current = useRef(state);
  current.current = state;
  // Applied at once, so that a load started right after a change sees the new query.
  const update = (fn: (s: State) => State) => {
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

  const setQuery = (query: string) => {
    update((s) => ({ ...s, query, selected: 0 }));
    void load();
  };

  const activate = (item: ClipItem | undefined, mode: ActivateMode) => {
    if (item) ipc.historyActivate(item.id, mode).catch(fail);
  };

  const togglePin = async (item: ClipItem | undefined) => {
    if (!item) return;
    try {
      await ipc.historySetPinned(item.id, !item.pinned);
    } catch (e) {
      return fail(e);
    }
    await load(item.id);
  };

  const remove = async (item: ClipItem | undefined) => {
    if (!item) return;
    try {
      await ipc.historyDelete(item.id);
    } catch (e) {
      return fail(e);
    }
    await load();
  };

  // Row handlers that stay the same object, so that rows are not drawn again for their sake.
  const rowHandlers = useRef({
    pick: (index: number) => update((s) => ({ ...s, selected: index })),
    activate: (item: ClipItem) => activate(item, "paste"),
  }).current;

  // Start: subscribe, run the first load, then let the core show the window, whatever the outcome.
  useEffect(() => {
    let unsubscribe: (() => void) | null = null;
    let gone = false;
    onHistoryChanged(() => void load()).then(
      (off) => (gone ? off() : (unsubscribe = off)),
      () => {},
    );
    void load().then(() => ipc.windowReady().catch(() => {}));
    return () => {
      gone = true;
      unsubscribe?.();
    };
  }, []);

  // One key handler on the whole window, so the keys work while the caret is in the search box.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      // Typing always goes to the search box, even after a click elsewhere took the focus.
      if (document.activeElement !== input.current) input.current?.focus();
      const hit = keyAction(e);
      if (!hit) return;
      if (hit.suppress) e.preventDefault();
      const s = current.current;
      const { action } = hit;
      switch (action.kind) {
        case "move":
          update((st) => ({ ...st, selected: moveSelection(st.selected, action.by, st.items.length) }));
          break;
        case "activate":
          activate(s.items[action.row ?? s.selected], action.mode);
          break;
        case "escape":
          if (s.query !== "") setQuery("");
          else ipc.popupClose().catch(fail);
          break;
        case "delete":
          void remove(s.items[s.selected]);
          break;
        case "pin":
          void togglePin(s.items[s.selected]);
          break;
        case "stay":
          break;
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const input = useRef<HTMLInputElement>(null);
  useEffect(() => input.current?.focus(), []);

  const list = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    list.current?.querySelector(".clip.sel")?.scrollIntoView({ block: "nearest", inline: "nearest" });
  }, [state.selected, state.items]);

  // A click anywhere on the search bar puts the caret in the box, as a label would, without
  // lending the box the bar's text (the keycap) as its name.
  const focusSearch = (e: MouseEvent) => {
    if (e.target === input.current) return;
    e.preventDefault();
    input.current?.focus();
  };

  const active = state.items[state.selected];
  return (
    <div class="popup">
      <div class="search" onMouseDown={focusSearch}>
        <Icon of={Search} />
        <input
          class="search-input"
          type="text"
          ref={input}
          role="combobox"
          aria-label="Cari clipboard"
          aria-expanded="true"
          aria-autocomplete="list"
          aria-controls={LIST_ID}
          aria-activedescendant={active ? rowId(active.id) : undefined}
          placeholder="Cari clipboard…"
          spellcheck={false}
          autocomplete="off"
          value={state.query}
          onInput={(e) => setQuery(e.currentTarget.value)}
        />
        <Kbd hidden>Esc</Kbd>
      </div>
      {state.error !== null && (
        <div class="error" role="alert">
          {state.error}
        </div>
      )}
      <ClipList
        items={state.items}
        selected={state.selected}
        showEmpty={state.loaded && state.error === null}
        searching={state.query !== ""}
        query={state.query}
        listRef={list}
        onPick={rowHandlers.pick}
        onActivate={rowHandlers.activate}
      />
      <footer class="footer">
        <span class="hint">
          <Kbd>Enter</Kbd>paste
        </span>
        <span class="hint">
          <Kbd>⇧ Enter</Kbd>copy
        </span>
        <span class="hint">
          <Kbd>Ctrl P</Kbd>pin
        </span>
        <span class="hint">
          <Kbd>Del</Kbd>hapus
        </span>
      </footer>
    </div>
  );
}
