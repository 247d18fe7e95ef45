// The capture overlay against a mock core that also serves the frozen frame.
import { fail, openPage, serveVornic } from "./harness.mjs";
import { decodePng, encodePng } from "./png.mjs";

export const FRAME_GREY = [208, 208, 208, 255];
export const MARKER = [0, 0, 255, 255];

/**
 * Flat grey with a blue 12x12 marker at (marker.x, marker.y) frame pixels.
 * @param {number} w
 * @param {number} h
 */
export function makeFrame(w, h, marker = { x: 60, y: 45 }) {
  return encodePng(w, h, (x, y) =>
    x >= marker.x && x < marker.x + 12 && y >= marker.y && y < marker.y + 12 ? MARKER : FRAME_GREY,
  );
}

/**
 * @typedef {object} OverlayOptions
 * @property {{ width: number, height: number }} [viewport] CSS pixels (1200x700 unless told)
 * @property {number} [scale] device pixel ratio
 * @property {"region" | "fullscreen"} [mode]
 * @property {Buffer} [frame] PNG bytes; default: the viewport times the scale, see makeFrame
 * @property {{ frame_info?: unknown, frame?: boolean | "short", capture_commit?: unknown }} [fail] frame:
 *   true answers the frame's pixels with a 404, "short" with one pixel fewer than the frame's info says
 * @property {number} [readyWithinMs]
 * @property {unknown} [edit] a screenshot opened again: what the core tells the page of it
 */

/**
 * Opens overlay.html and resolves once the page has called window_ready.
 * @param {import("playwright-core").Browser} browser
 * @param {string} origin
 * @param {OverlayOptions} [opts]
 */
export async function openOverlay(browser, origin, opts = {}) {
  const viewport = opts.viewport ?? { width: 1200, height: 700 };
  const scale = opts.scale ?? 1;
  const frame = opts.frame ?? makeFrame(Math.round(viewport.width * scale), Math.round(viewport.height * scale));
  // The core serves the frame's raw pixels; its info gives their size.
  const decoded = decodePng(frame);
  const pixels = decoded.rgba();
  const context = await browser.newContext({ viewport, deviceScaleFactor: scale });
  // The core's count of openings that showed the key panel: the first three of this rig's page do.
  let keyPanelShown = 0;
  const core = {
    overlay_key_panel: () => keyPanelShown++ < 3,
    capture_frame_info: () => {
      if (opts.fail?.frame_info) throw fail(opts.fail.frame_info);
      return {
        sessionId: "s1",
        mode: opts.mode ?? "region",
        width: decoded.width,
        height: decoded.height,
        scaleFactor: scale,
        ...(opts.edit ? { edit: opts.edit } : {}),
      };
    },
    capture_commit: () => {
      if (opts.fail?.capture_commit) throw fail(opts.fail.capture_commit);
      return null;
    },
  };
  const o = await openPage(context, origin, "overlay", core, {
    beforeLoad: (page) =>
      serveVornic(page, (path) => {
        if (path !== "pixels/s1" || opts.fail?.frame === true) return null;
        return opts.fail?.frame === "short" ? pixels.subarray(0, pixels.length - 4) : pixels;
      }),
  });
  // Decoding a large frame on a busy machine can take longer than the rig's usual wait.
  await o.waitForCalls("window_ready", 1, opts.readyWithinMs ?? 20000);
  return { ...o, context };
}

/**
 * Drags with the primary button through the given CSS points.
 * @param {import("playwright-core").Page} page
 * @param {[number, number][]} points
 */
export async function drag(page, points) {
  await page.mouse.move(points[0][0], points[0][1]);
  await page.mouse.down();
  for (const [x, y] of points.slice(1)) await page.mouse.move(x, y);
  await page.mouse.up();
}

/** @param {import("playwright-core").Page} page @param {number} x @param {number} y */
export const click = (page, x, y) => drag(page, [[x, y]]);

/**
 * Presses the key and returns what capture_commit received: the PNG bytes, the headers of the
 * session and the action, and the annotations' document sent after the PNG (its length in
 * x-edit-length), parsed.
 * @param {Awaited<ReturnType<typeof openOverlay>>} o
 */
export async function commitAndRead(o, key = "Enter") {
  const before = o.callsOf("capture_commit").length;
  await o.page.keyboard.press(key);
  await o.waitForCalls("capture_commit", before + 1);
  const last = o.callsOf("capture_commit").at(-1);
  if (!last?.body) throw new Error("capture_commit came without a body");
  const { "x-edit-length": length, ...headers } = last.headers;
  const docBytes = length === undefined ? 0 : Number(length);
  const png = last.body.subarray(0, last.body.length - docBytes);
  const document = docBytes ? JSON.parse(new TextDecoder().decode(last.body.subarray(png.length))) : undefined;
  return { png, headers, document };
}
