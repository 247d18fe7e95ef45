// Opens the built overlay page in headless Chromium against a mock core that
// answers the bridge's commands, serves the frozen frame and records what
// capture_commit received.
import { readFile } from "node:fs/promises";
import { extname, join, resolve } from "node:path";
import { chromium } from "playwright-core";
import { encodePng } from "./png.mjs";

export const DIST = resolve(import.meta.dirname, "../../dist");
const ORIGIN = "http://vornic-app.test";

export const BROWSER_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export function launch() {
  return chromium.launch({ executablePath: "/usr/bin/chromium", args: BROWSER_ARGS });
}

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
};

export const FRAME_GREY = [208, 208, 208, 255];
export const MARKER = [0, 0, 255, 255];

// The frozen frame: flat grey with a blue 12x12 marker at (marker.x, marker.y) frame pixels.
export function makeFrame(w, h, marker = { x: 60, y: 45 }) {
  return encodePng(w, h, (x, y) =>
    x >= marker.x && x < marker.x + 12 && y >= marker.y && y < marker.y + 12 ? MARKER : FRAME_GREY,
  );
}

/**
 * Opens the overlay. opts: viewport {width, height}, scale (device pixel ratio), mode,
 * frame (PNG bytes; default: viewport times scale), fail: {frame_info, frame, capture_commit}.
 */
export async function openOverlay(browser, opts = {}) {
  const viewport = opts.viewport ?? { width: 800, height: 500 };
  const scale = opts.scale ?? 1;
  const frame =
    opts.frame ?? makeFrame(Math.round(viewport.width * scale), Math.round(viewport.height * scale));
  const context = await browser.newContext({ viewport, deviceScaleFactor: scale });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.route(`${ORIGIN}/**`, async (route) => {
    const url = new URL(route.request().url());
    if (url.pathname.startsWith("/vornic/")) {
      const path = decodeURIComponent(url.pathname.slice("/vornic/".length));
      if (path === "frame/s1" && !opts.fail?.frame) {
        return route.fulfill({
          status: 200,
          contentType: "image/png",
          headers: { "access-control-allow-origin": "*" },
          body: frame,
        });
      }
      return route.fulfill({ status: 404, body: "not found" });
    }
    try {
      const body = await readFile(join(DIST, url.pathname));
      return route.fulfill({ status: 200, contentType: TYPES[extname(url.pathname)], body });
    } catch {
      return route.fulfill({ status: 404, body: "" });
    }
  });
  await page.addInitScript(
    ({ mode, fail }) => {
      // The shell's scheme cannot be routed in a plain browser: point the frame's
      // address at the mock core's route on the page's own origin.
      const src = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, "src");
      Object.defineProperty(HTMLImageElement.prototype, "src", {
        get() {
          return src.get.call(this);
        },
        set(v) {
          src.set.call(this, String(v).replace(/^vornic:\/\/localhost\//, `${location.origin}/vornic/`));
        },
      });
      const calls = (window.__calls = []);
      window.__commitReply = fail?.capture_commit ? { err: fail.capture_commit } : { ok: null };
      window.__VORNIC_MOCK__ = {
        invoke(command, argsJson, body, headersJson, done) {
          calls.push({ command, args: JSON.parse(argsJson), body, headers: JSON.parse(headersJson) });
          let reply = { ok: null };
          if (command === "capture_frame_info") {
            reply = fail?.frame_info ? { err: fail.frame_info } : { ok: { sessionId: "s1", mode } };
          } else if (command === "capture_commit") reply = window.__commitReply;
          setTimeout(() => done(JSON.stringify(reply)), 0);
        },
        event: { connect() {} },
      };
    },
    { mode: opts.mode ?? "region", fail: opts.fail ?? null },
  );
  await page.goto(`${ORIGIN}/overlay.html`);
  await page.waitForFunction(() => window.__calls.some((c) => c.command === "window_ready"));
  return { page, context, errors };
}

export const calls = (page, command) =>
  page.evaluate((c) => window.__calls.filter((x) => !c || x.command === c), command);

/** Drags with the primary button through the given CSS points. */
export async function drag(page, points, { shift = false } = {}) {
  if (shift) await page.keyboard.down("Shift");
  await page.mouse.move(points[0][0], points[0][1]);
  await page.mouse.down();
  for (const [x, y] of points.slice(1)) await page.mouse.move(x, y);
  await page.mouse.up();
  if (shift) await page.keyboard.up("Shift");
}

export async function click(page, x, y) {
  await drag(page, [[x, y]]);
}

/** Presses Enter and returns the committed PNG bytes and headers. */
export async function commitAndRead(page, key = "Enter") {
  const before = (await calls(page, "capture_commit")).length;
  await page.keyboard.press(key);
  await page.waitForFunction(
    (n) => window.__calls.filter((c) => c.command === "capture_commit").length > n,
    before,
  );
  const commit = (await calls(page, "capture_commit")).at(-1);
  return { png: Buffer.from(commit.body, "base64"), headers: commit.headers, args: commit.args };
}

export async function box(page, selector) {
  return page.locator(selector).boundingBox();
}

export async function toolButton(page, tool) {
  return page.locator(`.toolbar [data-tool="${tool}"]`);
}
