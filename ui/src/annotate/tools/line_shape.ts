import { snap45 } from "../geometry";
import type { LineAnnotation, Point } from "../types";
import type { Press, PressStyle } from "../tool";

// Shared by the arrow and line tools.
export function pressLine(type: LineAnnotation["type"], p: Point, style: PressStyle): Press {
  return {
    kind: "draw",
    draft: { type, x1: p.x, y1: p.y, x2: p.x, y2: p.y, color: style.color, width: style.width },
  };
}

export function updateLine(d: LineAnnotation, start: Point, p: Point, shift: boolean): void {
  const end = shift ? snap45(start, p) : p;
  d.x2 = end.x;
  d.y2 = end.y;
}

export function keepLine(d: LineAnnotation): boolean {
  return Math.hypot(d.x2 - d.x1, d.y2 - d.y1) >= 4;
}
