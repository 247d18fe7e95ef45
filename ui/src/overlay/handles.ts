import type { Point, Rect } from "../annotate/types";

export type HandleName = "nw" | "n" | "ne" | "e" | "se" | "s" | "sw" | "w";

// Hit-test order: the first handle that matches wins.
export const HANDLES: readonly HandleName[] = ["nw", "n", "ne", "e", "se", "s", "sw", "w"];

const HIT = 8;

export function handlePoint(r: Rect, h: HandleName): Point {
  return {
    x: h.includes("w") ? r.x : h.includes("e") ? r.x + r.w : r.x + r.w / 2,
    y: h.includes("n") ? r.y : h.includes("s") ? r.y + r.h : r.y + r.h / 2,
  };
}

export function handleAt(r: Rect, p: Point): HandleName | null {
  for (const h of HANDLES) {
    const q = handlePoint(r, h);
    if (Math.abs(p.x - q.x) <= HIT && Math.abs(p.y - q.y) <= HIT) return h;
  }
  return null;
}

export function handleCursor(h: HandleName): string {
  if (h === "nw" || h === "se") return "nwse-resize";
  if (h === "ne" || h === "sw") return "nesw-resize";
  if (h === "n" || h === "s") return "ns-resize";
  return "ew-resize";
}

// The sides named by the handle move to p; dragging past the opposite edge
// flips the rectangle.
export function resizeRect(orig: Rect, h: HandleName, p: Point): Rect {
  let x1 = orig.x;
  let y1 = orig.y;
  let x2 = orig.x + orig.w;
  let y2 = orig.y + orig.h;
  if (h.includes("w")) x1 = p.x;
  if (h.includes("e")) x2 = p.x;
  if (h.includes("n")) y1 = p.y;
  if (h.includes("s")) y2 = p.y;
  return {
    x: Math.min(x1, x2),
    y: Math.min(y1, y2),
    w: Math.abs(x2 - x1),
    h: Math.abs(y2 - y1),
  };
}
