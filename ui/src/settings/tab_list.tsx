import { useRef } from "preact/hooks";
import { cx } from "../shared/controls";
import { TABS, type TabId } from "./logic";

export const tabId = (id: TabId) => `tab-${id}`;
/** The content area, the one panel that every tab shows its page in. */
export const panelId = "tab-panel";

/**
 * The side bar's tabs. The open tab is the one stop for Tab; the arrow keys, Home and End move
 * between tabs and open the one they reach.
 */
export function TabList({ current, onOpen }: { current: TabId; onOpen(id: TabId): void }) {
  const list = useRef<HTMLDivElement>(null);
  const onKeyDown = (e: KeyboardEvent) => {
    const at = TABS.findIndex((t) => t.id === current);
    const to: Record<string, number> = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: TABS.length - 1 };
    if (!(e.key in to)) return;
    e.preventDefault();
    const next = TABS[(to[e.key] + TABS.length) % TABS.length];
    onOpen(next.id);
    list.current?.querySelector<HTMLElement>(`#${tabId(next.id)}`)?.focus();
  };
  return (
    <div
      class="tabs"
      role="tablist"
      aria-orientation="vertical"
      aria-label="Pengaturan"
      ref={list}
      onKeyDown={onKeyDown}
    >
      {TABS.map((t) => (
        <button
          type="button"
          key={t.id}
          id={tabId(t.id)}
          role="tab"
          aria-selected={current === t.id}
          aria-controls={panelId}
          tabIndex={current === t.id ? 0 : -1}
          class={cx("tab", current === t.id && "on")}
          onClick={() => onOpen(t.id)}
        >
          {t.label}
        </button>
      ))}
    </div>
  );
}
