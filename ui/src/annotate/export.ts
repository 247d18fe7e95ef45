import { drawAnnotation } from "./draw";
import { framePixels } from "./geometry";
import type { Annotation, FrameImage, Rect } from "./types";

// Composes the selection at the frame's own resolution and encodes it as PNG.
export async function exportSelection(
  frame: FrameImage,
  sel: Rect,
  anns: readonly Annotation[],
  frameScale: number,
): Promise<Uint8Array> {
  const k = frameScale;
  // Whole frame pixels, copied one to one.
  const px = framePixels(sel, k);
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, px.w);
  canvas.height = Math.max(1, px.h);
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("canvas unavailable");
  ctx.drawImage(frame, px.x, px.y, canvas.width, canvas.height, 0, 0, canvas.width, canvas.height);
  // Annotations are in page pixels: scaled to the frame, with the picture's first pixel at the origin.
  ctx.translate(-px.x, -px.y);
  ctx.scale(k, k);
  for (const a of anns) drawAnnotation(ctx, a, frame, k, k);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  if (!blob) throw new Error("could not encode PNG");
  return new Uint8Array(await blob.arrayBuffer());
}
