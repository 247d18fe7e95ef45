import { COUNTER_RADIUS, STROKE_WIDTHS, TEXT_SIZES } from "./constants";
import type { Annotation, Point, Rect } from "./types";
import { TEXT_LINE_HEIGHT, wrapText } from "./wrap";

// Finding, moving and restyling a shape already drawn, for editing it after the fact.

/** How far from a thin stroke a press still takes it, in CSS px. */
export const PICK_SLACK = 5;

export type Measure = (text: string, size: number) => number;

/** A rough width of annotation text where no canvas measures it: the face's average letter. */
export const roughMeasure: Measure = (text, size) => Array.from(text).length * size * 0.6;

function segmentDistance(p: Point, x1: number, y1: number, x2: number, y2: number): number {
  const dx = x2 - x1;
  const dy = y2 - y1;
  const len = dx * dx + dy * dy;
  const t = len === 0 ? 0 : Math.max(0, Math.min(1, ((p.x - x1) * dx + (p.y - y1) * dy) / len));
  return Math.hypot(p.x - (x1 + t * dx), p.y - (y1 + t * dy));
}

/** The box a text shape's lines cover. */
export function textBounds(a: Extract<Annotation, { type: "text" }>, measure: Measure): Rect {
  const lines = wrapText(a.text, a.wrap ?? Infinity, (s) => measure(s, a.size));
  const w = Math.max(0, ...lines.map((l) => measure(l.trimEnd(), a.size)));
  return { x: a.x, y: a.y, w, h: lines.length * a.size * TEXT_LINE_HEIGHT };
}

/** The box a shape covers, its stroke's width included. */
export function shapeBounds(a: Annotation, measure: Measure = roughMeasure): Rect {
  const span = (xs: number[], ys: number[], pad: number): Rect => {
    const x = Math.min(...xs) - pad;
    const y = Math.min(...ys) - pad;
    return { x, y, w: Math.max(...xs) + pad - x, h: Math.max(...ys) + pad - y };
  };
  switch (a.type) {
    case "arrow":
    case "line":
      return span([a.x1, a.x2], [a.y1, a.y2], a.width / 2);
    case "pen":
    case "highlighter":
      return span(
        a.pts.filter((_, i) => i % 2 === 0),
        a.pts.filter((_, i) => i % 2 === 1),
        a.width / 2,
      );
    case "text":
      return textBounds(a, measure);
    case "counter":
      return span([a.x], [a.y], COUNTER_RADIUS);
    default:
      return span([a.x, a.x + a.w], [a.y, a.y + a.h], a.type === "blur" ? 0 : a.width / 2);
  }
}

/** Whether a press at p takes the shape: on its stroke, inside a filled shape, text or counter. */
export function hits(a: Annotation, p: Point, measure: Measure = roughMeasure): boolean {
  switch (a.type) {
    case "arrow":
    case "line":
      return segmentDistance(p, a.x1, a.y1, a.x2, a.y2) <= a.width / 2 + PICK_SLACK;
    case "rect": {
      // The outline only: a press inside an empty frame reaches what lies beneath.
      const near = a.width / 2 + PICK_SLACK;
      const inOuter = p.x >= a.x - near && p.x <= a.x + a.w + near && p.y >= a.y - near && p.y <= a.y + a.h + near;
      const inInner = p.x > a.x + near && p.x < a.x + a.w - near && p.y > a.y + near && p.y < a.y + a.h - near;
      return inOuter && !inInner;
    }
    case "ellipse": {
      const rx = a.w / 2;
      const ry = a.h / 2;
      if (rx <= 0 || ry <= 0) return false;
      const nx = (p.x - (a.x + rx)) / rx;
      const ny = (p.y - (a.y + ry)) / ry;
      const r = Math.hypot(nx, ny);
      return Math.abs(r - 1) * Math.min(rx, ry) <= a.width / 2 + PICK_SLACK;
    }
    case "blur":
    case "redact":
      return p.x >= a.x && p.x <= a.x + a.w && p.y >= a.y && p.y <= a.y + a.h;
    case "pen":
    case "highlighter": {
      const near = a.width / 2 + PICK_SLACK;
      const pts = a.pts;
      if (pts.length === 2) return Math.hypot(p.x - pts[0], p.y - pts[1]) <= near;
      for (let i = 0; i + 3 < pts.length; i += 2)
        if (segmentDistance(p, pts[i], pts[i + 1], pts[i + 2], pts[i + 3]) <= near) return true;
      return false;
    }
    case "text": {
      const b = textBounds(a, measure);
      return p.x >= b.x && p.x <= b.x + b.w && p.y >= b.y && p.y <= b.y + b.h;
    }
    case "counter":
      return Math.hypot(p.x - a.x, p.y - a.y) <= COUNTER_RADIUS + 2;
  }
}

/** The index of the topmost shape a press at p takes, or null. */
export function shapeAt(anns: readonly Annotation[], p: Point, measure: Measure = roughMeasure): number | null {
  for (let i = anns.length - 1; i >= 0; i--) if (hits(anns[i], p, measure)) return i;
  return null;
}

/** The shape moved by (dx, dy), as a new record. */
export function moved(a: Annotation, dx: number, dy: number): Annotation {
  switch (a.type) {
    case "arrow":
    case "line":
      return { ...a, x1: a.x1 + dx, y1: a.y1 + dy, x2: a.x2 + dx, y2: a.y2 + dy };
    case "pen":
    case "highlighter":
      return { ...a, pts: a.pts.map((v, i) => v + (i % 2 === 0 ? dx : dy)) };
    default:
      return { ...a, x: a.x + dx, y: a.y + dy };
  }
}

/**
 * The shape in a colour and a width (a size for text), as a new record; the same record when neither
 * changes it. A counter has no width; a blur no colour of its own.
 */
export function restyled(a: Annotation, color: string, widthIdx: number): Annotation {
  switch (a.type) {
    case "text":
      if (a.color === color && a.size === TEXT_SIZES[widthIdx]) return a;
      return { ...a, color, size: TEXT_SIZES[widthIdx] };
    case "counter":
      return a.color === color ? a : { ...a, color };
    case "blur":
      return a;
    default:
      if (a.color === color && a.width === STROKE_WIDTHS[widthIdx]) return a;
      return { ...a, color, width: STROKE_WIDTHS[widthIdx] };
  }
}
