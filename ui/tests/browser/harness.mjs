// Shared rig of the browser tests: the built pages served from 127.0.0.1, Debian's Chromium
// driven by playwright-core, and a scriptable core behind the page's IPC bridge that records
// every call it receives.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, resolve } from "node:path";
import { existsSync } from "node:fs";
import { chromium } from "playwright-core";

/** @typedef {import("playwright-core").Page} Page */
/** @typedef {import("playwright-core").BrowserContext} BrowserContext */
/** @typedef {import("../../src/shared/ipc").Commands} Commands */

/**
 * A mock core's handler of one command: it gets the arguments and the raw body and headers,
 * and returns the result (or throws fail(value) to answer an error).
 * @template {keyof Commands} C
 * @typedef {(args: Commands[C]["args"], raw: { body: Buffer | null, headers: Record<string, string> }) => unknown} Handler
 */
/** @typedef {{ [C in keyof Commands]?: Handler<C> }} Core */
/**
 * One call the mock core received. Arguments are typed loosely: tests also send what the pages
 * never would.
 * @typedef {{ command: string, args: any, body: Buffer | null, headers: Record<string, string> }} Call
 */

// The pages as built: the build tree's folder under ctest (VORNIC_UI_DIST), else ui/dist.
const DIST = resolve(process.env.VORNIC_UI_DIST ?? resolve(import.meta.dirname, "../../dist"));
/** @type {Record<string, string>} */
const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};

export const CHROMIUM = process.env.VORNIC_CHROMIUM ?? "/usr/bin/chromium";
export const CHROMIUM_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

/**
 * Serves the built pages; extra routes (path → {type, body}) let a test or a script add files.
 * @param {Record<string, { type: string, body: string | Buffer }>} [extra]
 */
export async function serveDist(extra = {}) {
  if (!existsSync(join(DIST, "popup.html"))) throw new Error(`${DIST} holds no pages: run \`npm run build\` first`);
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
    if (path === "/favicon.ico") {
      res.writeHead(204).end();
      return;
    }
    if (extra[path]) {
      res.writeHead(200, { "content-type": extra[path].type });
      res.end(extra[path].body);
      return;
    }
    const file = normalize(join(DIST, path));
    if (!file.startsWith(DIST)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", () => ok(undefined)));
  const { port } = /** @type {import("node:net").AddressInfo} */ (server.address());
  return { origin: `http://127.0.0.1:${port}`, close: () => new Promise((ok) => server.close(ok)) };
}

export async function launch() {
  return chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS, headless: true });
}

// The shell's vornic scheme cannot be routed in a plain browser, so image and request addresses on it
// are pointed at a route on the page's own origin before the page runs.
const POINT_VORNIC_AT_ORIGIN = () => {
  const toOrigin = (/** @type {unknown} */ v) =>
    String(v).replace(/^vornic:\/\/localhost\//, `${location.origin}/vornic/`);
  const open = XMLHttpRequest.prototype.open;
  /** @type {(this: XMLHttpRequest, method: string, url: string | URL, ...rest: any[]) => void} */
  const pointed = function (method, url, ...rest) {
    return Reflect.apply(open, this, [method, toOrigin(url), ...rest]);
  };
  XMLHttpRequest.prototype.open = /** @type {typeof open} */ (pointed);
  const src = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, "src");
  if (!src?.get || !src.set) return;
  const { get, set } = src;
  Object.defineProperty(HTMLImageElement.prototype, "src", {
    get() {
      return get.call(this);
    },
    set(v) {
      set.call(this, toOrigin(v));
    },
  });
};

/**
 * Serves the page's images and the frame's pixels on the vornic scheme: `resource` gets the decoded
 * path ("thumb/42", "pixels/s1") and returns the bytes, or null for a 404. Call before the page loads.
 * @param {import("playwright-core").Page} page
 * @param {(path: string) => Buffer | null} resource
 */
export async function serveVornic(page, resource) {
  await page.route("**/vornic/**", (route) => {
    const path = decodeURIComponent(new URL(route.request().url()).pathname.slice("/vornic/".length));
    const body = resource(path);
    if (!body) return route.fulfill({ status: 404, body: "" });
    return route.fulfill({ status: 200, contentType: "image/png", body });
  });
  await page.addInitScript(POINT_VORNIC_AT_ORIGIN);
}

/**
 * What Chromium's accessibility tree says of the first element that matches `selector`: its
 * role, name, description and states (selected, focused, ...), as a screen reader gets them.
 * @param {import("playwright-core").Page} page
 * @param {string} selector
 */
export async function accessibility(page, selector) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { root } = await cdp.send("DOM.getDocument", { depth: 0 });
    const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector });
    if (!nodeId) throw new Error(`no element matches ${selector}`);
    const { nodes } = await cdp.send("Accessibility.getPartialAXTree", { nodeId, fetchRelatives: false });
    const node = nodes[0];
    /** @type {Record<string, unknown>} */
    const states = {};
    for (const p of node.properties ?? []) states[p.name] = p.value.value;
    return {
      role: node.role?.value,
      name: node.name?.value,
      description: node.description?.value ?? "",
      states,
    };
  } finally {
    await cdp.detach();
  }
}

/**
 * Resolves once every animation and transition on the page has finished, so that positions
 * and colours are read as they end up.
 * @param {import("playwright-core").Page} page
 */
export const settled = (page) =>
  page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished.catch(() => {}))));

/** A failure answered by the mock core: an ErrorPayload object or a plain string. */
export class CoreError {
  /** @param {unknown} value */
  constructor(value) {
    this.value = value;
  }
}
/** @param {unknown} value */
export const fail = (value) => new CoreError(value);

const BRIDGE = () => {
  /** @type {((name: string, payloadJson: string) => void)[]} */
  const listeners = [];
  /** @type {(() => void)[]} */
  const closing = [];
  window.__vornicAnswered = 0;
  window.__vornicFlushed = 0;
  window.__VORNIC_MOCK__ = {
    invoke(command, argsJson, bodyBase64, headersJson, done) {
      window.__vornicCore(command, argsJson, bodyBase64, headersJson).then((reply) => {
        done(reply);
        window.__vornicAnswered++;
      });
    },
    event: { connect: (fn) => listeners.push(fn) },
    closing: { connect: (fn) => closing.push(fn) },
    flushed() {
      window.__vornicFlushed++;
    },
  };
  window.__vornicEmit = (name, payloadJson) => listeners.forEach((fn) => fn(name, payloadJson));
  window.__vornicClose = () => closing.forEach((fn) => fn());
};

/**
 * Opens one page against a mock core. `core` maps command names to handlers
 * (args, {body, headers}) → result; a handler throws fail(x) to answer an error.
 * Commands without a handler answer null. Returns the page, the recorded calls and helpers.
 * @param {BrowserContext} context
 * @param {string} origin
 * @param {"popup" | "settings" | "overlay"} name
 * @param {Core} [core]
 * @param {{ beforeLoad?: (page: Page) => Promise<unknown> }} [opts]
 */
export async function openPage(context, origin, name, core = {}, { beforeLoad } = {}) {
  const page = await context.newPage();
  /** @type {Call[]} */
  const calls = [];
  /** @type {Core} */
  const handlers = { ...core };
  /** @type {Error[]} */
  const pageErrors = [];
  /** @type {(() => void)[]} */
  let waiters = [];
  page.on("pageerror", (e) => pageErrors.push(e));
  page.on("console", (m) => {
    if (m.type() === "error") pageErrors.push(new Error(m.text()));
  });
  /** @type {Window["__vornicCore"]} */
  const answer = async (command, argsJson, bodyBase64, headersJson) => {
    const args = JSON.parse(argsJson);
    const headers = JSON.parse(headersJson);
    const body = bodyBase64 === null ? null : Buffer.from(bodyBase64, "base64");
    calls.push({ command, args, body, headers });
    const woken = waiters;
    waiters = [];
    woken.forEach((wake) => wake());
    const handler = /** @type {Handler<keyof Commands> | undefined} */ (
      handlers[/** @type {keyof Commands} */ (command)]
    );
    try {
      const result = handler ? await handler(args, { body, headers }) : null;
      return JSON.stringify({ ok: result ?? null });
    } catch (e) {
      if (e instanceof CoreError) return JSON.stringify({ err: e.value });
      throw e;
    }
  };
  await page.exposeFunction("__vornicCore", answer);
  await page.addInitScript(BRIDGE);
  if (beforeLoad) await beforeLoad(page);
  await page.goto(`${origin}/${name}.html`);
  return {
    page,
    calls,
    pageErrors,
    handlers,
    /**
     * Calls of one command, in order.
     * @param {string} command
     */
    callsOf: (command) => calls.filter((c) => c.command === command),
    /**
     * Sends an event to the page as the shell would.
     * @param {string} event
     * @param {unknown} payload
     */
    emit: (event, payload) => page.evaluate(([n, p]) => window.__vornicEmit(n, p), [event, JSON.stringify(payload)]),
    /**
     * Tells the page its window is closing, as the shell does when the user closes it, and resolves
     * once the page has said it may be torn down.
     */
    closeWindow: async () => {
      const before = await page.evaluate(() => window.__vornicFlushed);
      await page.evaluate(() => window.__vornicClose());
      await page.waitForFunction((n) => window.__vornicFlushed > n, before);
    },
    /** How many answers the page has received and handed to its client so far. */
    answers: () => page.evaluate(() => window.__vornicAnswered),
    /**
     * Waits until the page has received `count` answers in total; the page has applied an
     * answer (and rendered what it changes) by the time this resolves.
     * @param {number} count
     */
    waitForAnswers: (count) => page.waitForFunction((n) => window.__vornicAnswered >= n, count),
    /**
     * Waits until `command` has been received `count` times in total; woken by each call.
     * @param {string} command
     * @param {number} [count]
     * @param {number} [withinMs] generous: the machine may be busy with other builds
     */
    waitForCalls: async (command, count = 1, withinMs = 20000) => {
      const deadline = Date.now() + withinMs;
      while (calls.filter((c) => c.command === command).length < count) {
        const left = deadline - Date.now();
        if (left <= 0) throw new Error(`timed out waiting for ${count}× ${command}`);
        /** @type {ReturnType<typeof setTimeout> | undefined} */
        let timer;
        await new Promise((wake) => {
          waiters.push(() => wake(undefined));
          timer = setTimeout(wake, left);
        });
        clearTimeout(timer);
      }
    },
  };
}
