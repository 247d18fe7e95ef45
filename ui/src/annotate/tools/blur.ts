import { Grid2x2 } from "lucide-preact";
import { PIXELATE_FACTOR } from "../constants";
import { roundHalfUp } from "../geometry";
import { defineTool } from "../tool";
import type { BoxAnnotation, FrameImage, Rect } from "../types";
import { keepBox, pressBox, updateBox } from "./box_shape";

let scratch: HTMLCanvasElement | null = null;

// Always samples the frozen frame, never what was drawn, so a blur hides
// earlier annotations and later ones lie on top of it.
export function pixelate(ctx: CanvasRenderingContext2D, r: Rect, frame: FrameImage, frameScale: number): void {
  const sw = Math.max(1, roundHalfUp(r.w * frameScale));
  const sh = Math.max(1, roundHalfUp(r.h * frameScale));
  const a = Math.max(1, roundHalfUp(sw / PIXELATE_FACTOR));
  const b = Math.max(1, roundHalfUp(sh / PIXELATE_FACTOR));
  scratch ??= document.createElement("canvas");
  if (scratch.width !== a || scratch.height !== b) {
    scratch.width = a;
    scratch.height = b;
  }
  const sctx = scratch.getContext("2d");
  if (!sctx) return;
  sctx.clearRect(0, 0, a, b);
  sctx.imageSmoothingEnabled = true;
  sctx.imageSmoothingQuality = "high";
  sctx.drawImage(frame, r.x * frameScale, r.y * frameScale, sw, sh, 0, 0, a, b);
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(scratch, 0, 0, a, b, r.x, r.y, r.w, r.h);
}

export const blurTool = defineTool<BoxAnnotation>({
  id: "blur",
  key: "b",
  label: "Blur / sensor",
  icon: Grid2x2,
  press: (p, style) => pressBox("blur", p, style),
  // Shift does not constrain a blur area.
  update: (d, start, p) => updateBox(d, start, p, false),
  keep: keepBox,
  draw(ctx, r, env) {
    if (env.frame) pixelate(ctx, r, env.frame, env.frameScale);
  },
});
