import type { FrameImage, TextBox } from "../annotate/types";
import { frameUrl, type FrameInfo } from "../shared/ipc";
import type { Size } from "./placement";

export const FRAME_LOAD_FAILED = "gambar layar tidak dapat dimuat";

// Page state besides the editor record; mutable, read by the window listeners.
export type Model = {
  info: FrameInfo | null;
  frame: FrameImage | null;
  /** Start-up ended without a frame to show. */
  noFrame: boolean;
  box: TextBox | null;
  boxOpenedAt: number;
  boxSeq: number;
  busy: boolean;
  error: string | null;
  /** The key panel is shown (the first openings). */
  keyHint: boolean;
  /** The toolbar's measured size. */
  tb: Size;
  /** The toolbar's width in one row, measured the last time it was drawn so. */
  tbOneRow: number;
};

export const newModel = (): Model => ({
  info: null,
  frame: null,
  noFrame: false,
  box: null,
  boxOpenedAt: 0,
  boxSeq: 0,
  busy: false,
  error: null,
  keyHint: false,
  tb: { w: 0, h: 0 },
  tbOneRow: 0,
});

export const winSize = (): Size => ({ w: window.innerWidth, h: window.innerHeight });

/**
 * The frozen frame, decoded once into a bitmap. Drawn straight from the image element, the engine
 * decoded the frame a second time when the canvas was first painted (tens of milliseconds per
 * megapixel); a bitmap is drawn as it is. Colours are left as they are: the frame is the screen's own
 * pixels.
 */
export function loadFrame(sessionId: string): Promise<FrameImage> {
  const img = new Image();
  // Anonymous, so that a canvas that paints the frame can still be exported.
  img.crossOrigin = "anonymous";
  img.src = frameUrl(sessionId);
  return new Promise<void>((resolve, reject) => {
    img.onload = () => {
      performance.mark("vornic:frame-loaded");
      resolve();
    };
    img.onerror = () => reject(FRAME_LOAD_FAILED);
  })
    .then(() => createImageBitmap(img, { colorSpaceConversion: "none" }))
    .then(
      (bitmap) => Object.assign(bitmap, { naturalWidth: bitmap.width, naturalHeight: bitmap.height }),
      (e) => Promise.reject(e === FRAME_LOAD_FAILED ? e : FRAME_LOAD_FAILED),
    );
}

// Text and counters must be drawn in their own face from the first paint.
export async function fontsLoaded(): Promise<void> {
  try {
    await Promise.all([document.fonts.load(`800 24px "Archivo"`), document.fonts.load(`700 14px "Archivo"`)]);
  } catch {
    // Drawn with the fallback face then.
  }
}
