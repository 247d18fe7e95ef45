import type { FrameImage, TextBox } from "../annotate/types";
import { framePixelsUrl, type FrameInfo } from "../shared/ipc";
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
 * The frozen frame, as a bitmap made straight from its raw pixels. The pixels come as they are, with
 * no image to decode: at 3840×2160 decoding a BMP took the page ~70 ms of its main thread, wrapping
 * the bytes as image data and making the bitmap of it takes a copy. Colours are left as they are: the
 * frame is the screen's own pixels.
 */
export async function loadFrame(info: Pick<FrameInfo, "sessionId" | "width" | "height">): Promise<FrameImage> {
  const { width, height } = info;
  const pixels = await fetchBytes(framePixelsUrl(info.sessionId));
  performance.mark("vornic:frame-loaded");
  if (!(width > 0 && height > 0) || pixels.byteLength !== width * height * 4) throw FRAME_LOAD_FAILED;
  const data = new ImageData(new Uint8ClampedArray(pixels), width, height);
  const bitmap = await createImageBitmap(data, { colorSpaceConversion: "none" }).catch(() =>
    Promise.reject(FRAME_LOAD_FAILED),
  );
  return Object.assign(bitmap, { naturalWidth: bitmap.width, naturalHeight: bitmap.height });
}

// A request rather than fetch(): the engine takes fetch() only on its own web schemes, a request also
// on the program's.
function fetchBytes(url: string): Promise<ArrayBuffer> {
  return new Promise((resolve, reject) => {
    const req = new XMLHttpRequest();
    req.open("GET", url);
    req.responseType = "arraybuffer";
    req.onload = () => (req.status === 200 ? resolve(req.response as ArrayBuffer) : reject(FRAME_LOAD_FAILED));
    req.onerror = () => reject(FRAME_LOAD_FAILED);
    req.send();
  });
}

// Text and counters must be drawn in their own face from the first paint.
export async function fontsLoaded(): Promise<void> {
  try {
    await Promise.all([document.fonts.load(`800 24px "Archivo"`), document.fonts.load(`700 14px "Archivo"`)]);
  } catch {
    // Drawn with the fallback face then.
  }
}
