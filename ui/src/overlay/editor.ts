import { clamp, rectContains } from "../annotate/geometry";
import { begin, finish, newLayer, update } from "../annotate/layer";
import type { AnnotationLayer, Point, Rect } from "../annotate/types";
import { handleAt, handleCursor, resizeRect, type HandleName } from "./handles";
import type { Size } from "./placement";

export type Phase = "select" | "edit";

export type Drag = {
  kind: "newsel" | "resize" | "move" | "draw";
  start: Point;
  handle?: HandleName;
  // The selection when the drag began ("resize" and "move").
  orig?: Rect;
};

// One mutable record; every change is followed by a repaint.
export type EditorState = AnnotationLayer & {
  phase: Phase;
  sel: Rect | null;
  drag: Drag | null;
};

export function newEditor(): EditorState {
  return { ...newLayer(), phase: "select", sel: null, drag: null };
}

export function hasArea(sel: Rect | null): sel is Rect {
  return !!sel && sel.w > 0 && sel.h > 0;
}

// What the page must do after a pointer event: nothing, repaint only the
// canvas, re-render the whole page, or open a text box at the point.
export type Effect = "none" | "canvas" | "page" | "text";

function startSelection(st: EditorState, p: Point): Effect {
  st.phase = "select";
  st.sel = { x: p.x, y: p.y, w: 0, h: 0 };
  st.drag = { kind: "newsel", start: p };
  return "page";
}

// A primary press at p (already clamped; an open text box already committed).
export function pointerDown(st: EditorState, p: Point): Effect {
  if (st.phase === "select" || !st.sel) return startSelection(st, p);
  const handle = handleAt(st.sel, p);
  if (handle) {
    // Handles win over every tool.
    st.drag = { kind: "resize", start: p, handle, orig: { ...st.sel } };
    return "page";
  }
  if (rectContains(st.sel, p)) {
    if (st.tool === "select") {
      st.drag = { kind: "move", start: p, orig: { ...st.sel } };
      return "page";
    }
    switch (begin(st, p)) {
      case "draw":
        st.drag = { kind: "draw", start: p };
        return "canvas";
      case "text":
        return "text";
      case "placed":
        return "page";
      default:
        return "none";
    }
  }
  // Outside: the select tool starts over; annotations stay where they are.
  return st.tool === "select" ? startSelection(st, p) : "none";
}

export function pointerMove(st: EditorState, p: Point, shift: boolean, win: Size): Effect {
  const d = st.drag;
  if (!d) return "none";
  switch (d.kind) {
    case "newsel":
      st.sel = {
        x: Math.min(d.start.x, p.x),
        y: Math.min(d.start.y, p.y),
        w: Math.abs(p.x - d.start.x),
        h: Math.abs(p.y - d.start.y),
      };
      return "page";
    case "resize":
      st.sel = resizeRect(d.orig!, d.handle!, p);
      return "page";
    case "move": {
      const o = d.orig!;
      st.sel = {
        x: clamp(o.x + (p.x - d.start.x), 0, win.w - o.w),
        y: clamp(o.y + (p.y - d.start.y), 0, win.h - o.h),
        w: o.w,
        h: o.h,
      };
      return "page";
    }
    case "draw":
      update(st, d.start, p, shift);
      return "canvas";
  }
}

export function pointerUp(st: EditorState): void {
  const d = st.drag;
  st.drag = null;
  if (!d) return;
  if (d.kind === "newsel") {
    if (!st.sel || st.sel.w < 4 || st.sel.h < 4) {
      st.sel = null;
      st.phase = "select";
    } else {
      st.phase = "edit";
    }
  } else if (d.kind === "draw") {
    finish(st);
  }
}

// The canvas cursor while no drag is under way.
export function cursorAt(st: EditorState, p: Point): string {
  if (st.phase === "select" || !st.sel) return "crosshair";
  const h = handleAt(st.sel, p);
  if (h) return handleCursor(h);
  if (rectContains(st.sel, p)) {
    if (st.tool === "select") return "move";
    return st.tool === "text" ? "text" : "crosshair";
  }
  return st.tool === "select" ? "crosshair" : "default";
}

// Arrow-key nudge, kept inside the window.
export function nudge(st: EditorState, dx: number, dy: number, win: Size): void {
  const s = st.sel;
  if (!s) return;
  st.sel = { ...s, x: clamp(s.x + dx, 0, win.w - s.w), y: clamp(s.y + dy, 0, win.h - s.h) };
}
