import { ANNOTATION_FONT } from "../annotate/constants";
import { clamp } from "../annotate/geometry";
import { roughMeasure, type Measure } from "../annotate/shapes";
import type { Point } from "../annotate/types";
import { cursorAt, pointerDown, pointerMove, pointerUp, type EditorState, type Effect } from "./editor";
import { winSize, type Model } from "./model";
import type { PhysicalPointer } from "./physical_pointer";

type Page = {
  /** Closes the open text box, keeping its text or not. */
  closeBox(keep: boolean): void;
  /** Opens a text box at p, or on the text at that place in the list to change its words. */
  openBox(p: Point, replaces?: number): void;
  /** Does what a pointer event asks of the page: repaint the canvas or render again. */
  apply(effect: Effect): void;
  rerender(): void;
  canvas(): HTMLCanvasElement | null;
};

let measurer: CanvasRenderingContext2D | null = null;

// The width of annotation text as the canvas draws it, for taking a text shape under the pointer.
const measureText: Measure = (text, size) => {
  measurer ??= document.createElement("canvas").getContext("2d");
  if (!measurer) return roughMeasure(text, size);
  measurer.font = `800 ${size}px ${ANNOTATION_FONT}`;
  return measurer.measureText(text).width;
};

// How long a press or a drag's move waits for the shell's word of its physical position.
const WAIT_MS = 60;

type Pending = { css: Point; at: number; run(p: Point): void };

/** The canvas's pointer handlers: drawing out, moving and resizing the selection, and drawing on it. */
export function usePointer(st: EditorState, m: Model, page: Page, physical: PhysicalPointer) {
  const clamped = (p: Point): Point => {
    const w = winSize();
    return { x: clamp(p.x, 0, w.w), y: clamp(p.y, 0, w.h) };
  };
  const dpr = () => window.devicePixelRatio || 1;

  // Presses, the moves of a drag and releases run in order, each once the shell has told its physical
  // position (the engine's whole CSS pixels cannot name every physical pixel), or after WAIT_MS.
  const queue: Pending[] = [];
  let timer: ReturnType<typeof setTimeout> | null = null;
  const pump = () => {
    while (queue.length > 0) {
      const head = queue[0];
      const precise = physical.match(head.css, dpr());
      if (!precise && physical.worthWaiting && performance.now() - head.at < WAIT_MS) break;
      if (!precise && physical.worthWaiting) physical.silent = true;
      queue.shift();
      head.run(clamped(precise ?? head.css));
    }
    if (timer !== null) clearTimeout(timer);
    timer = queue.length > 0 ? setTimeout(pump, WAIT_MS) : null;
  };
  physical.onHear = pump;
  const later = (e: PointerEvent, run: (p: Point) => void) => {
    queue.push({ css: { x: e.clientX, y: e.clientY }, at: performance.now(), run });
    pump();
  };

  const onPointerDown = (e: PointerEvent) => {
    if (e.button !== 0 || !e.isPrimary || m.busy) return;
    (e.currentTarget as HTMLCanvasElement).setPointerCapture(e.pointerId);
    later(e, (p) => {
      if (m.busy) return;
      if (m.box) page.closeBox(true);
      const effect = pointerDown(st, p, measureText);
      if (effect === "text") page.openBox(p);
      if (effect === "retext") page.openBox(p, st.picked ?? undefined);
      page.apply(effect);
    });
  };

  const onPointerMove = (e: PointerEvent) => {
    if (!st.drag && queue.length === 0) {
      const p = clamped({ x: e.clientX, y: e.clientY });
      const c = page.canvas();
      const cursor = cursorAt(st, p);
      if (c && c.style.cursor !== cursor) c.style.cursor = cursor;
      return;
    }
    const shift = e.shiftKey;
    later(e, (p) => {
      if (st.drag) page.apply(pointerMove(st, p, shift, winSize()));
    });
  };

  const onPointerUp = (e: PointerEvent) => {
    if (e.button !== 0) return;
    later(e, () => {
      if (!st.drag) return;
      pointerUp(st);
      page.rerender();
    });
  };

  return { onPointerDown, onPointerMove, onPointerUp, onPointerCancel: onPointerUp };
}
