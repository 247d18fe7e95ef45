import type { TextBox } from "../annotate/types";
import { frameUrl, type FrameInfo } from "../shared/ipc";
import type { Size } from "./placement";

export const FRAME_LOAD_FAILED = "gambar layar tidak dapat dimuat";

// Page state besides the editor record; mutable, read by the window listeners.
export type Model = {
  info: FrameInfo | null;
  frame: HTMLImageElement | null;
  /** Start-up ended without a frame to show. */
  noFrame: boolean;
  box: TextBox | null;
  boxOpenedAt: number;
  boxSeq: number;
  busy: boolean;
  error: string | null;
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
  tb: { w: 0, h: 0 },
  tbOneRow: 0,
});

export const winSize = (): Size => ({ w: window.innerWidth, h: window.innerHeight });

export function loadFrame(sessionId: string): Promise<HTMLImageElement> {
  const img = new Image();
  // Anonymous, so that a canvas that paints the frame can still be exported.
  img.crossOrigin = "anonymous";
  img.src = frameUrl(sessionId);
  return img.decode().then(
    () => img,
    () => Promise.reject(FRAME_LOAD_FAILED),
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
