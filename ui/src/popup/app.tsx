import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { File, FileText, Image, Link, Search } from "lucide-preact";
import { errorText, ipc, onHistoryChanged, thumbUrl } from "../shared/ipc";
import type { ClipItem } from "../shared/types";
import { Badge, Kbd, cx } from "../shared/controls";
import { Icon } from "../icons/icon";
import {
  displayAppName,
  filesSuffix,
  isWebAddress,
  keyAction,
  moveSelection,
  relativeTime,
  selectionAfterLoad,
  sizeText,
} from "./logic";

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

  const load = async (keepId?: number) => {
    try {
      const items = await ipc.historyList(current.current.query);
      update((s) => ({
        ...s,
        items,
        selected: selectionAfterLoad(items, s.selected, keepId),
        error: null,
        loaded: true,
      }));
    } catch (e) {
      update((s) => ({ ...s, error: errorText(e), loaded: true }));
    }
  };

  const fail = (e: unknown) => update((s) => ({ ...s, error: errorText(e) }));

  const setQuery = (query: string) => {
    update((s) => ({ ...s, query, selected: 0 }));
    void load();
  };

  const activate = (item: ClipItem | undefined, mode: "paste" | "copy") => {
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

  const now = Date.now();
  return (
    <div class="popup">
      <label class="search">
        <Icon of={Search} />
        <input
          class="search-input"
          type="text"
          ref={input}
          placeholder="Cari clipboard…"
          spellcheck={false}
          autocomplete="off"
          value={state.query}
          onInput={(e) => setQuery(e.currentTarget.value)}
        />
        <Kbd>Esc</Kbd>
      </label>
      {state.error !== null && (
        <div class="error" role="alert">
          {state.error}
        </div>
      )}
      <div class="list" ref={list}>
        {state.loaded && state.items.length === 0 ? (
          <Empty searching={state.query !== ""} />
        ) : (
          state.items.map((item, i) => (
            <Row
              key={item.id}
              item={item}
              index={i}
              selected={i === state.selected}
              now={now}
              onSelect={() => update((s) => ({ ...s, selected: i }))}
              onActivate={() => activate(item, "paste")}
            />
          ))
        )}
      </div>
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

function Empty({ searching }: { searching: boolean }) {
  return (
    <div class="empty">
      <div class="card empty-card">
        {searching ? "Tidak ada yang cocok." : "Belum ada yang di-copy."}
        <span class="empty-sub">
          {searching ? "Coba kata kunci lain." : "Coba copy sesuatu, nanti muncul di sini."}
        </span>
      </div>
    </div>
  );
}

function kindIcon(item: ClipItem) {
  if (item.kind === "image") return Image;
  if (item.kind === "files") return File;
  return isWebAddress(item.preview) ? Link : FileText;
}

type RowProps = {
  item: ClipItem;
  index: number;
  selected: boolean;
  now: number;
  onSelect: () => void;
  onActivate: () => void;
};

function Row({ item, index, selected, now, onSelect, onActivate }: RowProps) {
  const size = sizeText(item);
  const app = displayAppName(item.sourceApp);
  return (
    <div
      class={cx("clip", selected && "sel")}
      data-id={item.id}
      // Keep the caret in the search box: rows are picked by mouse without taking the focus.
      onMouseDown={(e) => e.preventDefault()}
      onClick={onSelect}
      onDblClick={onActivate}
      onContextMenu={(e) => e.preventDefault()}
    >
      <Icon of={kindIcon(item)} class="kind" />
      <div class="body">
        {item.kind === "image" ? (
          <img class="thumb" src={thumbUrl(item.id)} alt="" loading="lazy" draggable={false} />
        ) : (
          <div class="preview">
            {item.preview}
            {filesSuffix(item)}
          </div>
        )}
        <div class="meta">
          <span>{relativeTime(item.lastUsedAt, now)}</span>
          {size && (
            <span>
              <span class="dot">·</span>
              {size}
            </span>
          )}
          {app && (
            <span class="app">
              <span class="dot">·</span>
              {app}
            </span>
          )}
          {item.pinned && <Badge>PIN</Badge>}
        </div>
      </div>
      {index < 9 && <Kbd>{index + 1}</Kbd>}
    </div>
  );
}
