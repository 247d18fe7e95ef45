import { spanRect, squareCorner } from "../geometry";
import type { BoxAnnotation, Point, Rect } from "../types";
import type { Press, PressStyle } from "../tool";

// Shared by the rectangle, ellipse, redact and blur tools.
export function pressBox(type: BoxAnnotation["type"], p: Point, style: PressStyle): Press {
  return {
    kind: "draw",
    draft: { type, x: p.x, y: p.y, w: 0, h: 0, color: style.color, width: style.width },
  };
}

export function updateBox(d: Rect, start: Point, p: Point, square: boolean): void {
  const r = spanRect(start, square ? squareCorner(start, p) : p);
  d.x = r.x;
  d.y = r.y;
  d.w = r.w;
  d.h = r.h;
}

export function keepBox(d: Rect): boolean {
  return d.w >= 3 && d.h >= 3;
}
