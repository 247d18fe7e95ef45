import type { RefObject } from "preact";
import { useRef, useState } from "preact/hooks";
import type { ClipItem } from "../shared/types";
import { ClipRow } from "./clip_row";
import { relativeTime, shownPreview } from "./logic";

export const LIST_ID = "clips";

// Only the rows near the top and around the selection are in the page; more are added as the
// list is scrolled towards its end. A new search starts again from the top, so a keystroke
// touches a screenful of rows, not all 200.
export const FIRST_ROWS = 30;
const MORE_ROWS = 30;
/** Rows kept in the page past the selected one, so that the arrow keys never reach an empty place. */
const AHEAD = 10;
/** How close to the end of the drawn rows, in pixels, scrolling adds the next rows. */
const NEAR_END = 600;

type Props = {
  items: ClipItem[];
  selected: number;
  /** The empty state is shown only once a load has answered with an empty list. */
  showEmpty: boolean;
  searching: boolean;
  /** The search text the list belongs to; a new one starts the list again from its top. */
  query: string;
  listRef: RefObject<HTMLDivElement | null>;
  /** A masked secret shown for a moment. */
  revealed: { id: number; text: string } | null;
  onPick(index: number): void;
  onActivate(item: ClipItem): void;
};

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

/** The clips as a list box whose selection the search box drives. */
export function ClipList({
  items,
  selected,
  showEmpty,
  searching,
  query,
  listRef,
  revealed,
  onPick,
  onActivate,
}: Props) {
  const shown = useRef({ query, rows: FIRST_ROWS }).current;
  const [, grow] = useState(0);
  if (shown.query !== query) {
    shown.query = query;
    shown.rows = FIRST_ROWS;
  }
  shown.rows = Math.max(shown.rows, selected + 1 + AHEAD);
  const count = Math.min(items.length, shown.rows);
  const onScroll = () => {
    const el = listRef.current;
    if (!el || count >= items.length) return;
    if (el.scrollTop + el.clientHeight < el.scrollHeight - NEAR_END) return;
    shown.rows = count + MORE_ROWS;
    grow((n) => n + 1);
  };

  // Times are worked out when the list is drawn; nothing redraws them on a timer.
  const now = Date.now();
  const empty = showEmpty && items.length === 0;
  return (
    <div
      class="list"
      id={LIST_ID}
      role={empty ? undefined : "listbox"}
      aria-label={empty ? undefined : "History clipboard"}
      ref={listRef}
      onScroll={onScroll}
    >
      {empty ? (
        <Empty searching={searching} />
      ) : (
        items
          .slice(0, count)
          .map((item, i) => (
            <ClipRow
              key={item.id}
              item={item}
              index={i}
              count={items.length}
              selected={i === selected}
              time={relativeTime(item.lastUsedAt, now)}
              shown={shownPreview(item, revealed)}
              onPick={onPick}
              onActivate={onActivate}
            />
          ))
      )}
    </div>
  );
}
