import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import { Search } from "lucide-preact";
import { Kbd } from "../shared/controls";
import { Icon } from "../icons/icon";
import { ClipList, LIST_ID } from "./clip_list";
import { rowId } from "./clip_row";
import { hasReadText, keyAction, moveSelection } from "./logic";
import type { ClipItem } from "../shared/types";
import { skippedText } from "./skipped";
import { useHistory } from "./use_history";

function Footer({ active }: { active: ClipItem | undefined }) {
  const image = active?.kind === "image";
  return (
    <footer class="footer">
      <span class="hint">
        <Kbd>Enter</Kbd>paste
      </span>
      <span class="hint">
        <Kbd>⇧ Enter</Kbd>copy
      </span>
      {hasReadText(active) && (
        <span class="hint">
          <Kbd>Alt Enter</Kbd>teks
        </span>
      )}
      <span class="hint">
        <Kbd>Ctrl P</Kbd>pin
      </span>
      <span class="hint">
        <Kbd>Del</Kbd>hapus
      </span>
      {image && (
        <span class="hint">
          <Kbd>Ctrl E</Kbd>sunting
        </span>
      )}
      {image && (
        <span class="hint">
          <Kbd>Ctrl T</Kbd>tempel
        </span>
      )}
    </footer>
  );
}

export function App() {
  const { state, ops } = useHistory();
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);

  // One key handler on the whole window, so the keys work while the caret is in the search box.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      // Typing always goes to the search box, even after a click elsewhere took the focus.
      if (document.activeElement !== input.current) input.current?.focus();
      const hit = keyAction(e);
      if (!hit) return;
      if (hit.suppress) e.preventDefault();
      const s = ops.current();
      const { action } = hit;
      switch (action.kind) {
        case "move":
          ops.moveBy((st) => moveSelection(st.selected, action.by, st.items.length));
          break;
        case "activate": {
          const item = s.items[action.row ?? s.selected];
          // Only a picture with words or a code read from it has a text to paste.
          if (action.mode !== "text" || hasReadText(item)) ops.activate(item, action.mode);
          break;
        }
        case "escape":
          if (s.query !== "") ops.setQuery("");
          else ops.close();
          break;
        case "delete":
          void ops.remove(s.items[s.selected]);
          break;
        case "pin":
          void ops.togglePin(s.items[s.selected]);
          break;
        case "reveal":
          void ops.reveal(s.items[s.selected]);
          break;
        case "edit":
          ops.edit(s.items[s.selected]);
          break;
        case "pinToScreen":
          ops.pinToScreen(s.items[s.selected]);
          break;
        case "stay":
          break;
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  useEffect(() => input.current?.focus(), []);

  // After every change of the selection or of the items, the selected row comes into view.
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
          onInput={(e) => ops.setQuery(e.currentTarget.value)}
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
        revealed={state.revealed}
        onPick={ops.select}
        onActivate={ops.paste}
      />
      {state.skipped !== null && (
        <div class="status" role="status">
          {skippedText(state.skipped)}
        </div>
      )}
      <Footer active={active} />
    </div>
  );
}
