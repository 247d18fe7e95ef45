import type { Point, StrokeAnnotation } from "../types";
import type { Press, PressStyle } from "../tool";

// Shared by the pen and highlighter tools.
export function pressStroke(type: StrokeAnnotation["type"], p: Point, style: PressStyle): Press {
  return { kind: "draw", draft: { type, pts: [p.x, p.y], color: style.color, width: style.width } };
}

// Every move is kept as it arrives, without thinning.
export function updateStroke(d: StrokeAnnotation, _start: Point, p: Point): void {
  d.pts.push(p.x, p.y);
}

export function keepStroke(d: StrokeAnnotation): boolean {
  return d.pts.length >= 4;
}
