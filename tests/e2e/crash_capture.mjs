// Region captures for the crash loop: the overlay opened with its shortcut, a large noisy PNG made in its
// page ahead of the commit, and the commit's progress seen on disk (its files, its row), so a kill can be
// aimed at the time the program spends committing.
import { watch, statSync } from "node:fs";
import { join } from "node:path";

import { waitFor, findPage, findAppWindow } from "./harness.mjs";
import { queryDb } from "./storm_lib.mjs";
import { invokeIn } from "./crash_lib.mjs";

const CAPTURE_SOURCE = "vornic:capture";

/**
 * Presses the region shortcut once and waits for the overlay's page and its window on screen. The
 * shortcut is not pressed again while a capture may still be opening (a second press ends it); a capture
 * the program gave up on (its page went away) answers null, and so does one still not there at the
 * deadline.
 */
export async function openCapture(desktop, app, { timeout = 60000 } = {}) {
  await desktop.x("xdotool", ["key", "ctrl+alt+a"]).catch(() => {});
  const page = await findPage(app, "overlay.html", { timeout }).catch(() => null);
  if (!page) return null;
  let gone = false;
  page.closed.then(() => (gone = true));
  try {
    await waitFor(async () => gone || (await findAppWindow(desktop, "Vornic capture")), { timeout, what: "the overlay window" });
    if (gone) return null;
    const info = await invokeIn(page, "capture_frame_info");
    if (!info?.ok?.sessionId) throw new Error("no session");
    return { page, sessionId: info.ok.sessionId };
  } catch {
    page.close();
    return null;
  }
}

/** Makes a noisy PNG of the size in the page, kept for the commit; answers its length in bytes. */
export async function prepareNoisyPng(page, { width, height, seed }) {
  return page.evaluate(`(async () => {
    const c = document.createElement("canvas");
    c.width = ${width}; c.height = ${height};
    const g = c.getContext("2d");
    const img = g.createImageData(${width}, ${height});
    let s = ${seed >>> 0 || 1};
    for (let i = 0; i < img.data.length; i++) { s ^= s << 13; s ^= s >>> 17; s ^= s << 5; img.data[i] = i % 4 === 3 ? 255 : s & 255; }
    g.putImageData(img, 0, 0);
    const bytes = new Uint8Array(await (await new Promise((r) => c.toBlob(r, "image/png"))).arrayBuffer());
    let bin = "";
    for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    window.__crashBody = btoa(bin);
    return bytes.length;
  })()`);
}

/**
 * Sends capture_commit with the prepared PNG and does not wait for an answer (the overlay, and with it
 * the page, goes away as the commit begins). Resolves once the call has left the page.
 */
export async function sendCommit(page, sessionId) {
  await page.evaluate(`(async () => {
    window.__crashBridge ??= new Promise((resolve) =>
      new QWebChannel(qt.webChannelTransport, (ch) => resolve(ch.objects.bridge)));
    const bridge = await window.__crashBridge;
    bridge.invoke("capture_commit", "{}", window.__crashBody,
                  ${JSON.stringify(JSON.stringify({ "x-session-id": sessionId, "x-action": "copy" }))}, () => {});
    return true;
  })()`);
}

/**
 * Watches the thumbnail folder for the commit's clip: its thumbnail is the last file written, next to a
 * full-size file of exactly the committed PNG's length. `ended` resolves with the time it appeared.
 */
export function watchCommitFiles(home, pngLength) {
  const images = join(home.dataDir, "images");
  let resolveEnded;
  const ended = new Promise((r) => (resolveEnded = r));
  const watcher = watch(join(home.dataDir, "thumbs"), (_, name) => {
    if (!name) return;
    try {
      if (statSync(join(images, name)).size === pngLength) resolveEnded(performance.now());
    } catch {
      // not a file of this commit
    }
  });
  watcher.on("error", () => {});
  return { ended, stop: () => watcher.close() };
}

/** The highest clip id now, so the rows a commit adds can be told apart from older ones. */
export function maxClipId(home) {
  return queryDb(join(home.dataDir, "history.db"), "SELECT coalesce(max(id), 0) AS id FROM clips")[0].id;
}

/**
 * What a commit of a picture of that size left after the program was killed: "done" (its row names its
 * files), "unfinished" (its row exists, its files are not named yet) or "none" (no row).
 */
export function commitOutcome(home, { afterId, width, height }) {
  const rows = queryDb(join(home.dataDir, "history.db"),
    `SELECT id, image_file FROM clips WHERE id > ${afterId} AND source_app = '${CAPTURE_SOURCE}' AND width = ${width} AND height = ${height}`);
  if (rows.some((r) => r.image_file)) return "done";
  return rows.length ? "unfinished" : "none";
}
