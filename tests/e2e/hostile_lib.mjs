// Helpers of the hostile-input and boundary journeys: raw calls over a page's own channel (the same
// bridge object the page's ipc module uses, with texts the ipc module would never send), the status of
// vornic scheme requests as the web engine saw them, the program's processes and their sockets, and a
// start without the remote debugging port.

import { spawn, execFileSync } from "node:child_process";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";

import { waitFor, run } from "./harness.mjs";

/** The number of rows in the clips table of the home's history database (read with sqlite3). */
export async function rowCount(home) {
  const out = await run("sqlite3", [join(home.dataDir, "history.db"), "SELECT count(*) FROM clips"]);
  return +out.toString().trim();
}

/**
 * Calls the page's bridge with texts of the test's choosing. argsExpr, bodyExpr and headersExpr are
 * JavaScript expressions evaluated in the page (so that a 100 MB text is made there, not sent over the
 * debugging socket); bodyExpr "null" makes a JSON call. Resolves with the answer as the page got it.
 * The transport has one message handler, which a second QWebChannel would take from the page's own: so
 * the test waits until the page's channel exists and then hands every message to both channels (the
 * page is idle by then, so no answer of the test's calls can be taken for one of its own).
 */
export async function rawCall(page, command, argsExpr, { bodyExpr = "null", headersExpr = '"{}"' } = {}) {
  await page.waitFor("!!(window.qt && qt.webChannelTransport && qt.webChannelTransport.onmessage)", { timeout: 20000 });
  const text = await page.evaluate(`(async () => {
    if (!window.__testBridge) {
      window.__testBridge = await new Promise((resolve) => {
        const transport = qt.webChannelTransport;
        const pages = transport.onmessage;
        new QWebChannel(transport, (ch) => resolve(ch.objects.bridge));
        const mine = transport.onmessage;
        transport.onmessage = (message) => { mine(message); pages(message); };
      });
    }
    const args = ${argsExpr};
    const body = ${bodyExpr};
    const headers = ${headersExpr};
    return await new Promise((resolve) => window.__testBridge.invoke(${JSON.stringify(command)}, args, body, headers, resolve));
  })()`);
  return JSON.parse(text);
}

/** Whether the page can reach a channel object at all, within a short wait. */
export function channelState(page) {
  return page.evaluate(`(async () => {
    if (!window.qt || !qt.webChannelTransport || !window.QWebChannel) return "no transport";
    return await new Promise((resolve) => {
      const timer = setTimeout(() => resolve("no answer"), 3000);
      new QWebChannel(qt.webChannelTransport, (ch) => {
        clearTimeout(timer);
        const bridge = ch.objects.bridge;
        if (!bridge) return resolve("no bridge");
        bridge.invoke("app_info", "{}", null, "{}", (answer) => resolve(answer));
      });
    });
  })()`);
}

/**
 * Loads each address as an image in the page and reports, per address, the status and headers the web
 * engine received (Network domain), or "failed" with the reason when no response came.
 */
export async function schemeStatuses(page, urls) {
  const seen = new Map();
  const onMessage = (ev) => {
    const msg = JSON.parse(ev.data);
    if (msg.method === "Network.requestWillBeSent") seen.set(msg.params.requestId, { url: msg.params.request.url });
    if (msg.method === "Network.responseReceived") {
      const r = seen.get(msg.params.requestId) ?? { url: msg.params.response.url };
      seen.set(msg.params.requestId, { ...r, status: msg.params.response.status, mimeType: msg.params.response.mimeType, headers: msg.params.response.headers });
    }
    if (msg.method === "Network.loadingFailed") {
      const r = seen.get(msg.params.requestId) ?? {};
      seen.set(msg.params.requestId, { ...r, failed: msg.params.errorText });
    }
  };
  page.ws.addEventListener("message", onMessage);
  await page.send("Network.enable");
  await page.send("Network.setCacheDisabled", { cacheDisabled: true });
  try {
    const loaded = await page.evaluate(`Promise.all(${JSON.stringify(urls)}.map((src) => new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve(img.naturalWidth);
      img.onerror = () => resolve(-1);
      img.src = src;
    })))`);
    // The engine reports each address in its parsed form (dot segments of a plain path resolved).
    const parsed = await page.evaluate(`${JSON.stringify(urls)}.map((u) => { const a = document.createElement("a"); a.href = u; return a.href; })`);
    const find = (url) => [...seen.values()].find((r) => r.url === url && (r.status !== undefined || r.failed));
    // Every address the engine sent on gets its answer; one it never sent (it refuses some forms, such
    // as an encoded NUL, before any request) has no entry at all.
    const sent = (url) => [...seen.values()].some((r) => r.url === url);
    await waitFor(() => parsed.every((u) => !sent(u) || find(u)), { timeout: 10000, what: "a response to every scheme request" });
    return urls.map((url, i) => ({ url, width: loaded[i], requested: sent(parsed[i]), ...find(parsed[i]) }));
  } finally {
    await page.send("Network.disable").catch(() => {});
    page.ws.removeEventListener("message", onMessage);
  }
}

/** The process and all its descendants (the web engine's helpers among them), by /proc. */
export function processTree(rootPid) {
  const children = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, "utf8");
    } catch {
      continue;
    }
    const ppid = +stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1];
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(+name);
  }
  const out = [];
  const walk = (pid) => {
    out.push(pid);
    for (const c of children.get(pid) ?? []) walk(c);
  };
  walk(rootPid);
  return out;
}

/** Lines of `ss` output (with -p) that belong to one of the pids. */
export function socketsOf(pids, ssArgs) {
  const text = execFileSync("ss", ssArgs, { encoding: "utf8" });
  const mine = new Set(pids.map(String));
  return text
    .split("\n")
    .filter((line) => [...line.matchAll(/pid=(\d+)/g)].some((m) => mine.has(m[1])));
}

/** Starts the program like the harness does, but with no remote debugging port at all. */
export function startAppUndebugged(desktop, home) {
  const bin = process.env.VORNIC_BIN;
  const env = { ...desktop.env };
  for (const k of ["HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"])
    env[k] = home[k];
  delete env.QTWEBENGINE_REMOTE_DEBUGGING;
  const child = spawn(bin, [], { env, stdio: ["ignore", "pipe", "pipe"] });
  const out = [];
  child.stdout.on("data", (d) => out.push(d));
  child.stderr.on("data", (d) => out.push(d));
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  const app = { child, exited, env, home, output: () => Buffer.concat(out).toString() };
  app.stop = async () => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    child.kill("SIGTERM");
    const late = setTimeout(() => child.kill("SIGKILL"), 5000);
    await exited;
    clearTimeout(late);
  };
  return app;
}

/** Mode bits (permissions only) of a path. */
export const modeOf = (path) => statSync(path).mode & 0o777;

/** Every file below a folder, as paths relative to it. */
export function filesBelow(dir) {
  const out = [];
  const walk = (d, rel) => {
    let entries;
    try {
      entries = readdirSync(d, { withFileTypes: true });
    } catch {
      return;
    }
    for (const e of entries) {
      if (e.isDirectory()) walk(join(d, e.name), join(rel, e.name));
      else out.push(join(rel, e.name));
    }
  };
  walk(dir, "");
  return out.sort();
}
