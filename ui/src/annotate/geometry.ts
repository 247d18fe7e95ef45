import type { Point, Rect } from "./types";

// Nearest whole number, halves upward (2.5 -> 3, -2.5 -> -2).
export function roundHalfUp(v: number): number {
  return Math.floor(v + 0.5);
}

/**
 * The pixels of the frame a selection covers: each edge is rounded once, on its own, from its
 * position in frame pixels, and the size is the distance between the rounded edges. Rounding the
 * size instead (or the corner and the size apart) made the picture a pixel narrower or wider than
 * the pixels selected at scales such as 150 %.
 */
export function framePixels(sel: Rect, frameScale: number): Rect {
  // A half that the division by the scale left a hair below .5 still rounds up, like the others.
  const edge = (v: number) => roundHalfUp(v * frameScale + 1e-7);
  const left = edge(sel.x);
  const top = edge(sel.y);
  const right = edge(sel.x + sel.w);
  const bottom = edge(sel.y + sel.h);
  return { x: left, y: top, w: right - left, h: bottom - top };
}

export function clamp(v: number, lo: number, hi: number): number {
  return Math.min(Math.max(v, lo), hi);
}

// The rectangle spanned by two corners, with non-negative size.
export function spanRect(a: Point, b: Point): Rect {
  return {
    x: Math.min(a.x, b.x),
    y: Math.min(a.y, b.y),
    w: Math.abs(b.x - a.x),
    h: Math.abs(b.y - a.y),
  };
}

// Keeps the distance from start to p and turns the direction to the
// nearest multiple of 45 degrees.
export function snap45(start: Point, p: Point): Point {
  const dx = p.x - start.x;
  const dy = p.y - start.y;
  const len = Math.hypot(dx, dy);
  if (len === 0) return { x: start.x, y: start.y };
  const step = Math.PI / 4;
  const angle = Math.round(Math.atan2(dy, dx) / step) * step;
  // Exact axis values, so a snapped horizontal line stays on its row.
  const c = Math.round(Math.cos(angle) * 1e12) / 1e12;
  const s = Math.round(Math.sin(angle) * 1e12) / 1e12;
  return { x: start.x + len * c, y: start.y + len * s };
}

// The corner that makes a square with start: the side is the larger of the
// two distances, taken towards p on each axis (a zero distance counts as
// the positive direction).
export function squareCorner(start: Point, p: Point): Point {
  const dx = p.x - start.x;
  const dy = p.y - start.y;
  const side = Math.max(Math.abs(dx), Math.abs(dy));
  return {
    x: start.x + (dx < 0 ? -side : side),
    y: start.y + (dy < 0 ? -side : side),
  };
}

// Edges included.
export function rectContains(r: Rect, p: Point): boolean {
  return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}
