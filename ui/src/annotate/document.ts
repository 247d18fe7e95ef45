import { framePixels } from "./geometry";
import { isSeed, newSeed } from "./seed";
import type { Annotation, BlurAnnotation, Rect } from "./types";

/**
 * A shape as a document keeps it. A blur kept before blurs had a seed has none; it gets a fresh one
 * when it is opened again (its first noise was never kept, so its blocks come out new).
 */
export type StoredAnnotation = Exclude<Annotation, BlurAnnotation> | (Omit<BlurAnnotation, "seed"> & { seed?: string });

/** What a screenshot was made of, kept by the core beside its clip so that it can be edited again. */
export type EditDocument = {
  version: 1;
  /** Frame pixels per CSS pixel of the overlay the shapes were drawn in. */
  scale: number;
  /** The unannotated pixels' rectangle in the frame. */
  source: { x: number; y: number; w: number; h: number };
  /** The kept pixels' rectangle in the frame, the source and a margin around it; the core adds it. */
  context?: { x: number; y: number; w: number; h: number };
  selection: Rect;
  annotations: StoredAnnotation[];
};

export const EDIT_DOCUMENT_VERSION = 1;

/** A plain copy of each shape as the reader takes it: its own members only, none left undefined. */
function plain<A extends StoredAnnotation>(a: A): A {
  const out: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(a)) if (v !== undefined) out[k] = Array.isArray(v) ? [...v] : v;
  return out as A;
}

/** The shape with the seed a blur must have to be drawn. */
function seeded(a: StoredAnnotation): Annotation {
  return a.type === "blur" && !isSeed(a.seed) ? { ...a, seed: newSeed() } : (a as Annotation);
}

export function toDocument(sel: Rect, anns: readonly Annotation[], frameScale: number): EditDocument {
  const px = framePixels(sel, frameScale);
  return {
    version: EDIT_DOCUMENT_VERSION,
    scale: frameScale,
    source: { x: px.x, y: px.y, w: px.w, h: px.h },
    selection: { ...sel },
    annotations: anns.map(plain),
  };
}

/** Where the core laid the source pixels in the new frame, in frame pixels. */
export type Placed = { x: number; y: number; w: number; h: number };

/**
 * The selection and the shapes of a document opened again in a frame of the given scale with its
 * source laid at `placed`. Where nothing moved (same place, same scale) both are the document's own,
 * number for number, so that committing again gives the same pixels; otherwise every coordinate is
 * carried through the frame's pixels and every size scaled.
 */
export function fromDocument(doc: EditDocument, placed: Placed, frameScale: number): { sel: Rect; anns: Annotation[] } {
  if (doc.scale === frameScale && placed.x === doc.source.x && placed.y === doc.source.y)
    return { sel: { ...doc.selection }, anns: doc.annotations.map((a) => seeded(plain(a))) };
  const k = doc.scale / frameScale;
  const X = (v: number) => (v * doc.scale - doc.source.x + placed.x) / frameScale;
  const Y = (v: number) => (v * doc.scale - doc.source.y + placed.y) / frameScale;
  const sel = {
    x: placed.x / frameScale,
    y: placed.y / frameScale,
    w: placed.w / frameScale,
    h: placed.h / frameScale,
  };
  const anns = doc.annotations.map(seeded).map((a): Annotation => {
    switch (a.type) {
      case "arrow":
      case "line":
        return { ...a, x1: X(a.x1), y1: Y(a.y1), x2: X(a.x2), y2: Y(a.y2), width: a.width * k };
      case "rect":
      case "ellipse":
      case "blur":
      case "redact":
        return { ...a, x: X(a.x), y: Y(a.y), w: a.w * k, h: a.h * k, width: a.width * k };
      case "pen":
      case "highlighter":
        return { ...a, pts: a.pts.map((v, i) => (i % 2 === 0 ? X(v) : Y(v))), width: a.width * k };
      case "text":
        return plain({
          ...a,
          x: X(a.x),
          y: Y(a.y),
          size: a.size * k,
          wrap: a.wrap === undefined ? undefined : a.wrap * k,
        });
      case "counter":
        return { ...a, x: X(a.x), y: Y(a.y) };
    }
  });
  return { sel, anns };
}
