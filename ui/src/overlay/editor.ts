import { clamp, rectContains } from "../annotate/geometry";
import { begin, changeShapes, finish, newLayer, update } from "../annotate/layer";
import { moved, restyled, shapeAt, type Measure } from "../annotate/shapes";
import type { Annotation, AnnotationLayer, Point, Rect } from "../annotate/types";
import { handleAt, handleCursor, resizeRect, type HandleName } from "./handles";
import type { Size } from "./placement";

export type Phase = "select" | "edit";

export type Drag = {
  kind: "newsel" | "resize" | "move" | "draw" | "shape";
  start: Point;
  handle?: HandleName;
  // The selection when the drag began ("resize" and "move").
  orig?: Rect;
  // The shapes when a shape's drag began, and the one dragged ("shape").
  before?: Annotation[];
  shape?: Annotation;
};

// One mutable record; every change is followed by a repaint.
export type EditorState = AnnotationLayer & {
  phase: Phase;
  sel: Rect | null;
  drag: Drag | null;
  // The shape the select tool took, by its place in the list: moved by a drag, restyled by the colour
  // and width controls, deleted with Delete.
  picked?: number | null;
};

export function newEditor(): EditorState {
  return { ...newLayer(), phase: "select", sel: null, drag: null, picked: null };
}

/** The picked shape, when it is still in the list. */
export function pickedShape(st: EditorState): Annotation | null {
  const i = st.picked;
  return i !== null && i !== undefined && i >= 0 && i < st.anns.length ? st.anns[i] : null;
}

/** Gives the picked shape the current colour and width; true when that changed it. */
export function restylePicked(st: EditorState): boolean {
  const a = pickedShape(st);
  if (!a) return false;
  const b = restyled(a, st.color, st.widthIdx);
  if (b === a) return false;
  const after = [...st.anns];
  after[st.picked!] = b;
  changeShapes(st, after);
  return true;
}

/** Deletes the picked shape; true when there was one. */
export function deletePicked(st: EditorState): boolean {
  if (!pickedShape(st)) return false;
  changeShapes(
    st,
    st.anns.filter((_, i) => i !== st.picked),
  );
  st.picked = null;
  return true;
}

export function hasArea(sel: Rect | null): sel is Rect {
  return !!sel && sel.w > 0 && sel.h > 0;
}

// What the page must do after a pointer event: nothing, repaint only the
// canvas, re-render the whole page, open a text box at the point, or open one on the picked text.
export type Effect = "none" | "canvas" | "page" | "text" | "retext";

function startSelection(st: EditorState, p: Point): Effect {
  st.phase = "select";
  st.sel = { x: p.x, y: p.y, w: 0, h: 0 };
  st.drag = { kind: "newsel", start: p };
  return "page";
}

// A primary press at p (already clamped; an open text box already committed).
export function pointerDown(st: EditorState, p: Point, measure?: Measure): Effect {
  if (st.phase === "select" || !st.sel) return startSelection(st, p);
  const handle = handleAt(st.sel, p);
  if (handle) {
    // Handles win over every tool.
    st.drag = { kind: "resize", start: p, handle, orig: { ...st.sel } };
    return "page";
  }
  if (st.tool !== "select" && st.tool !== "text") st.picked = null;
  if (rectContains(st.sel, p)) {
    if (st.tool === "select") {
      // A shape under the press is taken and dragged; elsewhere the selection moves.
      const i = shapeAt(st.anns, p, measure);
      st.picked = i;
      if (i !== null) {
        st.drag = { kind: "shape", start: p, before: [...st.anns], shape: st.anns[i] };
        return "page";
      }
      st.drag = { kind: "move", start: p, orig: { ...st.sel } };
      return "page";
    }
    switch (begin(st, p)) {
      case "draw":
        st.drag = { kind: "draw", start: p };
        return "canvas";
      case "text": {
        // On a text already drawn the box opens with its words, to change them.
        const i = shapeAt(st.anns, p, measure);
        if (i !== null && st.anns[i].type === "text") {
          st.picked = i;
          return "retext";
        }
        return "text";
      }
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
    case "shape": {
      const i = st.picked;
      if (i === null || i === undefined || !d.shape || !d.before) return "none";
      st.anns = [...d.before];
      st.anns[i] = moved(d.shape, p.x - d.start.x, p.y - d.start.y);
      return "page";
    }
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
  } else if (d.kind === "shape" && d.before) {
    // One undo step for the whole drag; a press without a move changes nothing.
    const after = st.anns;
    st.anns = d.before;
    changeShapes(st, after);
  }
}

// The canvas cursor while no drag is under way.
export function cursorAt(st: EditorState, p: Point): string {
  if (st.phase === "select" || !st.sel) return "crosshair";
  const h = handleAt(st.sel, p);
  if (h) return handleCursor(h);
  if (rectContains(st.sel, p)) {
    if (st.tool === "select") return shapeAt(st.anns, p) !== null ? "grab" : "move";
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
