import { Grid2x2 } from "lucide-preact";
import { PIXELATE_FACTOR, PIXELATE_MAX_BLOCK, PIXELATE_NOISE_MAX, PIXELATE_NOISE_MIN } from "../constants";
import { roundHalfUp } from "../geometry";
import { defineTool } from "../tool";
import { newSeed, seedStream } from "../seed";
import type { BlurAnnotation, FrameImage, Rect } from "../types";
import { keepBox, updateBox } from "./box_shape";

// The pixelated areas already worked out, by frame, area and seed, so that a blur is not worked out
// again each time the page draws. The blocks depend only on the frame's pixels, the area and the seed.
const made = new WeakMap<FrameImage, Map<string, HTMLCanvasElement>>();
const KEPT_AREAS = 32;

/** The side of one block, in frame pixels, for an area of sw by sh frame pixels. */
export function pixelBlockSize(sw: number, sh: number): number {
  return Math.min(PIXELATE_MAX_BLOCK, Math.max(PIXELATE_FACTOR, roundHalfUp(Math.min(sw, sh) * 0.75)));
}

/**
 * The blocks of an area as a canvas of one pixel per block: each the exact mean of the frame pixels
 * under it, and, unless they are all one colour, moved by PIXELATE_NOISE_MIN to PIXELATE_NOISE_MAX per
 * channel (towards the side that has room) by the seed's key stream word of the block's index, row by row.
 */
function blocks(
  frame: FrameImage,
  fx: number,
  fy: number,
  sw: number,
  sh: number,
  seed: string,
): HTMLCanvasElement | null {
  const size = pixelBlockSize(sw, sh);
  const a = Math.max(1, roundHalfUp(sw / size));
  const b = Math.max(1, roundHalfUp(sh / size));
  const src = document.createElement("canvas");
  src.width = sw;
  src.height = sh;
  const sctx = src.getContext("2d", { willReadFrequently: true });
  const out = document.createElement("canvas");
  out.width = a;
  out.height = b;
  const octx = out.getContext("2d");
  if (!sctx || !octx) return null;
  sctx.drawImage(frame, fx, fy, sw, sh, 0, 0, sw, sh);
  const px = sctx.getImageData(0, 0, sw, sh).data;
  const res = octx.createImageData(a, b);
  const noise = seedStream(seed);
  for (let by = 0; by < b; by++) {
    const y0 = Math.floor((by * sh) / b);
    const y1 = Math.max(y0 + 1, Math.floor(((by + 1) * sh) / b));
    for (let bx = 0; bx < a; bx++) {
      const x0 = Math.floor((bx * sw) / a);
      const x1 = Math.max(x0 + 1, Math.floor(((bx + 1) * sw) / a));
      const sum = [0, 0, 0, 0];
      let flat = true;
      const first = (y0 * sw + x0) * 4;
      for (let y = y0; y < y1; y++)
        for (let x = x0; x < x1; x++) {
          const i = (y * sw + x) * 4;
          for (let c = 0; c < 4; c++) {
            sum[c] += px[i + c];
            if (px[i + c] !== px[first + c]) flat = false;
          }
        }
      const n = (y1 - y0) * (x1 - x0);
      const o = (by * a + bx) * 4;
      for (let c = 0; c < 4; c++) res.data[o + c] = Math.round(sum[c] / n);
      if (flat) continue;
      const word = noise(by * a + bx);
      for (let c = 0; c < 3; c++) {
        const r = (word >>> (8 * c)) & 0xff;
        const step = PIXELATE_NOISE_MIN + (r % (PIXELATE_NOISE_MAX - PIXELATE_NOISE_MIN + 1));
        const v = res.data[o + c];
        const up = r & 0x80 ? v + step <= 255 : v - step < 0;
        res.data[o + c] = up ? v + step : v - step;
      }
    }
  }
  octx.putImageData(res, 0, 0);
  return out;
}

// Always samples the frozen frame, never what was drawn, so a blur hides
// earlier annotations and later ones lie on top of it. Its blocks are large for the area and carry
// noise (see blocks), so the text under it cannot be read back or found by trying candidates.
export function pixelate(
  ctx: CanvasRenderingContext2D,
  r: Rect,
  seed: string,
  frame: FrameImage,
  frameScale: number,
): void {
  const sw = Math.max(1, roundHalfUp(r.w * frameScale));
  const sh = Math.max(1, roundHalfUp(r.h * frameScale));
  const fx = roundHalfUp(r.x * frameScale);
  const fy = roundHalfUp(r.y * frameScale);
  let areas = made.get(frame);
  if (!areas) made.set(frame, (areas = new Map()));
  const key = `${fx},${fy},${sw},${sh},${seed}`;
  let canvas = areas.get(key) ?? null;
  if (!canvas) {
    canvas = blocks(frame, fx, fy, sw, sh, seed);
    if (!canvas) return;
    if (areas.size >= KEPT_AREAS) areas.delete(areas.keys().next().value as string);
    areas.set(key, canvas);
  }
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(canvas, 0, 0, canvas.width, canvas.height, r.x, r.y, r.w, r.h);
}

export const blurTool = defineTool<BlurAnnotation>({
  id: "blur",
  key: "b",
  label: "Blur / sensor",
  icon: Grid2x2,
  press: (p, style) => ({
    kind: "draw",
    draft: { type: "blur", x: p.x, y: p.y, w: 0, h: 0, color: style.color, width: style.width, seed: newSeed() },
  }),
  // Shift does not constrain a blur area.
  update: (d, start, p) => updateBox(d, start, p, false),
  keep: keepBox,
  draw(ctx, r, env) {
    if (env.frame) pixelate(ctx, r, r.seed, env.frame, env.frameScale);
  },
});
