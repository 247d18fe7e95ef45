import { drawAnnotation } from "../annotate/draw";
import type { FrameImage } from "../annotate/types";
import { ANNOTATION_FONT } from "../annotate/constants";
import { shapeBounds } from "../annotate/shapes";
import { hasArea, pickedShape, type EditorState } from "./editor";
import { HANDLES, handlePoint } from "./handles";
import type { Size } from "./placement";

export type PaintInput = {
  st: EditorState;
  frame: FrameImage | null;
  frameScale: number;
  dpr: number;
  win: Size;
};

// Paints the overlay canvas. During a drawing drag only the draft changes,
// so everything beneath it (frame, dimming, finished annotations) is kept
// in a second canvas for the length of that drag and copied in one step.
// A paint with `fresh` set (any change besides the draft, such as an undo
// in mid-drag) builds that canvas again.
export class EditorPainter {
  private base: HTMLCanvasElement | null = null;
  private baseDrag: object | null = null;

  paint(canvas: HTMLCanvasElement, p: PaintInput, fresh = true): void {
    const { st, win, dpr } = p;
    const pw = Math.round(win.w * dpr);
    const ph = Math.round(win.h * dpr);
    if (canvas.width !== pw || canvas.height !== ph) {
      canvas.width = pw;
      canvas.height = ph;
    }
    if (canvas.style.width !== `${win.w}px` || canvas.style.height !== `${win.h}px`) {
      canvas.style.width = `${win.w}px`;
      canvas.style.height = `${win.h}px`;
    }
    const ctx = canvas.getContext("2d");
    if (!ctx) return;

    if (st.drag?.kind === "draw" && hasArea(st.sel)) {
      if (fresh || this.baseDrag !== st.drag || !this.base || this.base.width !== pw || this.base.height !== ph) {
        this.base ??= document.createElement("canvas");
        this.base.width = pw;
        this.base.height = ph;
        const bctx = this.base.getContext("2d");
        if (!bctx) return;
        this.paintBeneath(bctx, p, false);
        this.baseDrag = st.drag;
      }
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalCompositeOperation = "copy";
      ctx.drawImage(this.base, 0, 0);
      ctx.globalCompositeOperation = "source-over";
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
      const s = st.sel;
      ctx.save();
      ctx.beginPath();
      ctx.rect(s.x, s.y, s.w, s.h);
      ctx.clip();
      if (st.draft) drawAnnotation(ctx, st.draft, p.frame, p.frameScale, dpr);
      ctx.restore();
      this.paintOutline(ctx, p);
      return;
    }
    this.baseDrag = null;
    this.paintBeneath(ctx, p, true);
    this.paintOutline(ctx, p);
  }

  // Frame dimmed, the selection undimmed with its annotations (and the
  // draft when asked).
  private paintBeneath(ctx: CanvasRenderingContext2D, p: PaintInput, withDraft: boolean): void {
    const { st, win, dpr, frame } = p;
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.clearRect(0, 0, win.w, win.h);
    if (frame) ctx.drawImage(frame, 0, 0, win.w, win.h);
    ctx.fillStyle = "rgba(0,0,0,0.45)";
    ctx.fillRect(0, 0, win.w, win.h);
    const s = st.sel;
    if (!hasArea(s)) return;
    ctx.save();
    ctx.beginPath();
    ctx.rect(s.x, s.y, s.w, s.h);
    ctx.clip();
    if (frame) ctx.drawImage(frame, 0, 0, win.w, win.h);
    for (const a of st.anns) drawAnnotation(ctx, a, frame, p.frameScale, dpr);
    if (withDraft && st.draft) drawAnnotation(ctx, st.draft, frame, p.frameScale, dpr);
    ctx.restore();
  }

  private paintOutline(ctx: CanvasRenderingContext2D, p: PaintInput): void {
    const s = p.st.sel;
    if (!hasArea(s)) return;
    ctx.lineJoin = "miter";
    ctx.lineWidth = 4;
    ctx.strokeStyle = "#5294ff";
    ctx.strokeRect(s.x - 1, s.y - 1, s.w + 2, s.h + 2);
    ctx.lineWidth = 2;
    ctx.strokeStyle = "#000";
    ctx.strokeRect(s.x, s.y, s.w, s.h);
    if (p.st.phase !== "edit") return;
    const picked = pickedShape(p.st);
    if (picked && !p.st.drag) {
      // The shape the select tool took: a dashed frame around it.
      const b = shapeBounds(picked, (t, size) => {
        ctx.font = `800 ${size}px ${ANNOTATION_FONT}`;
        return ctx.measureText(t).width;
      });
      ctx.save();
      ctx.setLineDash([4, 3]);
      ctx.lineWidth = 1;
      ctx.strokeStyle = "#fff";
      ctx.strokeRect(b.x - 3, b.y - 3, b.w + 6, b.h + 6);
      ctx.restore();
    }
    ctx.fillStyle = "#fff";
    for (const h of HANDLES) {
      const q = handlePoint(s, h);
      ctx.fillRect(q.x - 5, q.y - 5, 10, 10);
      ctx.strokeRect(q.x - 5, q.y - 5, 10, 10);
    }
  }
}
