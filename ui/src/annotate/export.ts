import { drawAnnotation } from "./draw";
import { roundHalfUp } from "./geometry";
import type { Annotation, FrameImage, Rect } from "./types";

// Composes the selection at the frame's own resolution and encodes it as PNG.
export async function exportSelection(
  frame: FrameImage,
  sel: Rect,
  anns: readonly Annotation[],
  frameScale: number,
): Promise<Uint8Array> {
  const k = frameScale;
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, roundHalfUp(sel.w * k));
  canvas.height = Math.max(1, roundHalfUp(sel.h * k));
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("canvas unavailable");
  ctx.drawImage(frame, sel.x * k, sel.y * k, sel.w * k, sel.h * k, 0, 0, canvas.width, canvas.height);
  ctx.scale(k, k);
  ctx.translate(-sel.x, -sel.y);
  for (const a of anns) drawAnnotation(ctx, a, frame, k, k);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  if (!blob) throw new Error("could not encode PNG");
  return new Uint8Array(await blob.arrayBuffer());
}
