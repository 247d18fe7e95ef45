// Shared rig of the browser tests: the built pages served from 127.0.0.1, Debian's Chromium
// driven by playwright-core, and a scriptable core behind the page's IPC bridge that records
// every call it receives.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, resolve } from "node:path";
import { existsSync } from "node:fs";
import { chromium } from "playwright-core";

// The pages as built: the build tree's folder under ctest (VORNIC_UI_DIST), else ui/dist.
const DIST = resolve(process.env.VORNIC_UI_DIST ?? resolve(import.meta.dirname, "../../dist"));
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

/** Serves ui/dist; extra routes (path → {type, body}) let a test or the snapshot script add files. */
export async function serveDist(extra = {}) {
  if (!existsSync(join(DIST, "popup.html"))) throw new Error(`${DIST} holds no pages: run \`npm run build\` first`);
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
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
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const { port } = server.address();
  return { origin: `http://127.0.0.1:${port}`, close: () => new Promise((ok) => server.close(ok)) };
}

export async function launch() {
  return chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS, headless: true });
}

/** A failure answered by the mock core: an ErrorPayload object or a plain string. */
export class CoreError {
  constructor(value) {
    this.value = value;
  }
}
export const fail = (value) => new CoreError(value);

const BRIDGE = () => {
  const listeners = [];
  window.__VORNIC_MOCK__ = {
    invoke(command, argsJson, bodyBase64, headersJson, done) {
      window.__vornicCore(command, argsJson, bodyBase64, headersJson).then(done);
    },
    event: { connect: (fn) => listeners.push(fn) },
  };
  window.__vornicEmit = (name, payloadJson) => listeners.forEach((fn) => fn(name, payloadJson));
};

/**
 * Opens one page against a mock core. `core` maps command names to handlers
 * (args, {body, headers}) → result; a handler throws fail(x) to answer an error.
 * Commands without a handler answer null. Returns the page, the recorded calls and helpers.
 */
export async function openPage(context, origin, name, core = {}, { beforeLoad } = {}) {
  const page = await context.newPage();
  const calls = [];
  const handlers = { ...core };
  const pageErrors = [];
  page.on("pageerror", (e) => pageErrors.push(e));
  page.on("console", (m) => {
    if (m.type() === "error") pageErrors.push(new Error(m.text()));
  });
  await page.exposeFunction("__vornicCore", async (command, argsJson, bodyBase64, headersJson) => {
    const args = JSON.parse(argsJson);
    const headers = JSON.parse(headersJson);
    const body = bodyBase64 === null ? null : Buffer.from(bodyBase64, "base64");
    calls.push({ command, args, body, headers });
    const handler = handlers[command];
    try {
      const result = handler ? await handler(args, { body, headers }) : null;
      return JSON.stringify({ ok: result ?? null });
    } catch (e) {
      if (e instanceof CoreError) return JSON.stringify({ err: e.value });
      throw e;
    }
  });
  await page.addInitScript(BRIDGE);
  if (beforeLoad) await beforeLoad(page);
  await page.goto(`${origin}/${name}.html`);
  return {
    page,
    calls,
    pageErrors,
    handlers,
    /** Calls of one command, in order. */
    callsOf: (command) => calls.filter((c) => c.command === command),
    emit: (event, payload) => page.evaluate(([n, p]) => window.__vornicEmit(n, p), [event, JSON.stringify(payload)]),
    /** Waits until `command` has been received `count` times in total. */
    waitForCalls: async (command, count = 1) => {
      // Generous: the machine may be busy with other builds; a met condition returns at once.
      const deadline = Date.now() + 20000;
      while (calls.filter((c) => c.command === command).length < count) {
        if (Date.now() > deadline) throw new Error(`timed out waiting for ${count}× ${command}`);
        await new Promise((ok) => setTimeout(ok, 10));
      }
    },
  };
}
