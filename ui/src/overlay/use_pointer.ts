import { clamp } from "../annotate/geometry";
import type { Point } from "../annotate/types";
import { cursorAt, pointerDown, pointerMove, pointerUp, type EditorState, type Effect } from "./editor";
import { winSize, type Model } from "./model";

type Page = {
  /** Closes the open text box, keeping its text or not. */
  closeBox(keep: boolean): void;
  openBox(p: Point): void;
  /** Does what a pointer event asks of the page: repaint the canvas or render again. */
  apply(effect: Effect): void;
  rerender(): void;
  canvas(): HTMLCanvasElement | null;
};

const point = (e: PointerEvent): Point => {
  const w = winSize();
  return { x: clamp(e.clientX, 0, w.w), y: clamp(e.clientY, 0, w.h) };
};

/** The canvas's pointer handlers: drawing out, moving and resizing the selection, and drawing on it. */
export function usePointer(st: EditorState, m: Model, page: Page) {
  const onPointerDown = (e: PointerEvent) => {
    if (e.button !== 0 || !e.isPrimary || m.busy) return;
    const p = point(e);
    if (m.box) page.closeBox(true);
    (e.currentTarget as HTMLCanvasElement).setPointerCapture(e.pointerId);
    const effect = pointerDown(st, p);
    if (effect === "text") page.openBox(p);
    page.apply(effect);
  };

  const onPointerMove = (e: PointerEvent) => {
    const p = point(e);
    if (!st.drag) {
      const c = page.canvas();
      const cursor = cursorAt(st, p);
      if (c && c.style.cursor !== cursor) c.style.cursor = cursor;
      return;
    }
    page.apply(pointerMove(st, p, e.shiftKey, winSize()));
  };

  const onPointerUp = (e: PointerEvent) => {
    if (e.button !== 0 || !st.drag) return;
    pointerUp(st);
    page.rerender();
  };

  return { onPointerDown, onPointerMove, onPointerUp, onPointerCancel: onPointerUp };
}
