// The popup's rules that need no DOM: time and name formatting, the link test, what a key
// does, where the selection lands after a load, and which rows a new list leaves unchanged.
import type { ClipItem } from "../shared/types";
import { visibleText } from "../shared/visible_text";

/** Division rounded to the nearest whole number, halves upward. */
const div = (a: number, b: number) => Math.floor(a / b + 0.5);

/** How long ago `t` (ms since the epoch) was, as the popup words it. */
export function relativeTime(t: number, now: number = Date.now()): string {
  const s = Math.max(0, div(now - t, 1000));
  if (s < 60) return "baru saja";
  const m = div(s, 60);
  if (m < 60) return `${m} mnt lalu`;
  const h = div(m, 60);
  if (h < 24) return `${h} jam lalu`;
  const d = div(h, 24);
  return d === 1 ? "kemarin" : `${d} hari lalu`;
}

/** What the program's own screenshots are recorded from. */
const CAPTURE_SOURCE = "vornic:capture";

/**
 * The source application as shown: without a trailing ".exe" in any letter case; the program's own
 * screenshots as "Tangkapan layar"; null when unknown.
 */
export function displayAppName(sourceApp: string | null | undefined): string | null {
  if (!sourceApp) return null;
  if (sourceApp === CAPTURE_SOURCE) return "Tangkapan layar";
  const name = visibleText(sourceApp).replace(/\.exe$/i, "");
  return name === "" ? null : name;
}

/** True when the preview is one lone web address (http or https, something after the slashes). */
export function isWebAddress(preview: string): boolean {
  return /^https?:\/\/\S+$/i.test(preview.trim());
}

/** " +N lainnya" after a file list's first name, for lists of more than one file. */
export function filesSuffix(item: Pick<ClipItem, "kind" | "fileCount">): string {
  const count = item.fileCount ?? 0;
  return item.kind === "files" && count > 1 ? ` +${count - 1} lainnya` : "";
}

/** "W×H" for an image whose width is known. */
export function sizeText(item: Pick<ClipItem, "kind" | "width" | "height">): string | null {
  return item.kind === "image" && item.width ? `${item.width}×${item.height ?? 0}` : null;
}

/**
 * A long file name with its middle cut out, so that the start and the extension both stay in
 * view: at most `max` characters, the cut shown as "…".
 */
export function middleCut(name: string, max: number): string {
  const chars = Array.from(name);
  if (chars.length <= max) return name;
  const dot = name.lastIndexOf(".");
  const ext = dot > 0 ? Array.from(name.slice(dot)).length : 0;
  // The tail keeps the extension and a few characters before it, but never more than half.
  const tail = Math.min(Math.max(ext + 6, Math.floor((max - 1) / 3)), Math.floor((max - 1) / 2));
  const head = max - 1 - tail;
  return `${chars.slice(0, head).join("")}…${chars.slice(chars.length - tail).join("")}`;
}

/** The longest file name a files row shows whole. */
export const FILE_NAME_MAX = 60;

/** Width over height of an image row's thumbnail box: its picture's, from square to 5:1. */
export function thumbRatio(item: Pick<ClipItem, "width" | "height">): number {
  if (!item.width || !item.height) return 16 / 9;
  return Math.min(5, Math.max(1, item.width / item.height));
}

/** What assistive technology reads for an image row besides its name: size, application, time, pin. */
export function imageDescription(item: ClipItem, time: string): string {
  return [sizeText(item), displayAppName(item.sourceApp), time, item.pinned ? "di-pin" : null]
    .filter((part): part is string => !!part)
    .join(", ");
}

const sameItem = (a: ClipItem, b: ClipItem) => {
  const ka = Object.keys(a) as (keyof ClipItem)[];
  return ka.length === Object.keys(b).length && ka.every((k) => a[k] === b[k]);
};

/**
 * The new list with every item that did not change replaced by the object the page already
 * holds, so that the rows of those items are left untouched when the list is drawn again.
 */
export function reuseItems(prev: readonly ClipItem[], next: ClipItem[]): ClipItem[] {
  if (prev.length === 0) return next;
  const byId = new Map(prev.map((it) => [it.id, it]));
  return next.map((it) => {
    const old = byId.get(it.id);
    return old && sameItem(old, it) ? old : it;
  });
}

export type KeyAction =
  | { kind: "move"; by: 1 | -1 }
  | { kind: "activate"; mode: "paste" | "copy" | "text"; row?: number }
  | { kind: "escape" }
  | { kind: "delete" }
  | { kind: "pin" }
  | { kind: "reveal" }
  | { kind: "edit" }
  | { kind: "pinToScreen" }
  | { kind: "stay" };

type KeyLike = Pick<KeyboardEvent, "key" | "shiftKey" | "ctrlKey" | "metaKey"> & { altKey?: boolean };

/**
 * What a key press does, tested in a fixed order so that the first match wins (Ctrl+Enter is
 * Enter). `suppress` tells whether the key's own default action is prevented.
 */
export function keyAction(e: KeyLike): { action: KeyAction; suppress: boolean } | null {
  const ctrl = e.ctrlKey || e.metaKey;
  if (e.key === "ArrowDown") return { action: { kind: "move", by: 1 }, suppress: true };
  if (e.key === "ArrowUp") return { action: { kind: "move", by: -1 }, suppress: true };
  if (e.key === "Enter" && e.altKey) return { action: { kind: "activate", mode: "text" }, suppress: true };
  if (e.key === "Enter") return { action: { kind: "activate", mode: e.shiftKey ? "copy" : "paste" }, suppress: true };
  if (e.key === "Escape") return { action: { kind: "escape" }, suppress: false };
  if (e.key === "Delete") return { action: { kind: "delete" }, suppress: false };
  if (ctrl && e.key.toLowerCase() === "p") return { action: { kind: "pin" }, suppress: true };
  // A masked secret is shown for a moment.
  if (ctrl && e.key.toLowerCase() === "r") return { action: { kind: "reveal" }, suppress: true };
  if (ctrl && e.key.toLowerCase() === "e") return { action: { kind: "edit" }, suppress: true };
  if (ctrl && e.key.toLowerCase() === "t") return { action: { kind: "pinToScreen" }, suppress: true };
  if (ctrl && /^[1-9]$/.test(e.key)) {
    return { action: { kind: "activate", mode: "paste", row: Number(e.key) - 1 }, suppress: true };
  }
  // The keyboard works from the search box alone: Tab does not walk the focus away from it.
  if (e.key === "Tab") return { action: { kind: "stay" }, suppress: true };
  return null;
}

/** Whether an item has words or a code of its own to paste instead of its picture. */
export const hasReadText = (item: ClipItem | undefined): boolean => item?.kind === "image" && item.textRead === true;

/** The selection after arrow keys: never past the last row, never above the first. */
export function moveSelection(selected: number, by: 1 | -1, count: number): number {
  return Math.max(0, Math.min(selected + by, count - 1));
}

/**
 * The selection after a load: the row of `keepId` when it is named and still listed,
 * otherwise the current index clamped to the new list (0 for an empty list).
 */
export function selectionAfterLoad(items: readonly ClipItem[], selected: number, keepId?: number): number {
  if (keepId !== undefined) {
    const at = items.findIndex((it) => it.id === keepId);
    if (at >= 0) return at;
  }
  return Math.max(0, Math.min(selected, items.length - 1));
}

/** How long a revealed secret stays shown, in ms. */
export const REVEAL_MS = 5000;

/** The text a row shows: a revealed secret's own text while it is revealed, otherwise its preview. */
export function shownPreview(item: Pick<ClipItem, "id" | "preview">, revealed: { id: number; text: string } | null) {
  return revealed && revealed.id === item.id ? revealed.text : item.preview;
}
