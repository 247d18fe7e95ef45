import { toolById } from "./tools";
import type { Annotation, FrameImage } from "./types";

// Draws one record. The context's transform maps overlay CSS pixels to the
// target; shadowScale is CSS px to the target's device pixels.
export function drawAnnotation(
  ctx: CanvasRenderingContext2D,
  rec: Annotation,
  frame: FrameImage | null,
  frameScale: number,
  shadowScale: number,
): void {
  const draw = toolById(rec.type)?.draw;
  if (!draw) return;
  ctx.save();
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  draw(ctx, rec, { frame, frameScale, shadowScale });
  ctx.restore();
}
