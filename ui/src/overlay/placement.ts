import { framePixels } from "../annotate/geometry";
import type { Rect } from "../annotate/types";

export type Size = { w: number; h: number };

// Below the selection; above it when that leaves the window; inside it near
// its bottom edge when neither fits.
export function toolbarPosition(sel: Rect, tb: Size, win: Size): { left: number; top: number } {
  let top = sel.y + sel.h + 12;
  if (top + tb.h > win.h - 8) top = sel.y - tb.h - 12;
  if (top < 8) top = Math.max(8, Math.min(sel.y + sel.h - tb.h - 12, win.h - tb.h - 8));
  const left = Math.min(Math.max(sel.x, 8), Math.max(8, win.w - tb.w - 8));
  return { left, top };
}

export function badgePosition(sel: Rect): { left: number; top: number } {
  return { left: sel.x, top: sel.y > 30 ? sel.y - 28 : sel.y + 6 };
}

// The selection's size in frame pixels: the size of the picture it gives.
export function badgeText(sel: Rect, frameScale: number): string {
  const px = framePixels(sel, frameScale);
  return `${px.w} × ${px.h}`;
}

// The toolbar goes to two rows when its one row would not fit between the 8 px margins.
export function stackToolbar(oneRowWidth: number, winWidth: number): boolean {
  return oneRowWidth > winWidth - 16;
}
