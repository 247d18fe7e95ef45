// The shared harness of the end-to-end journeys: an X server of the test's own (Xvfb -displayfd) with
// openbox and trayer, the real program started with isolated HOME and XDG folders, its pages found
// by address over the web engine's remote debugging port and driven through their own WebSocket,
// and X clients (xdotool, xclip, xwininfo, xprop) as a user's other programs.
// Every wait is a condition with a deadline; nothing sleeps a fixed time to let things happen.

import { spawn, execFile } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, existsSync, rmSync, createWriteStream } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const APP_ID = "com.vornic-app.desktop";
const DEFAULT_TIMEOUT = 20000;
/**
 * Every deadline of the journeys is multiplied by VORNIC_E2E_TIME_SCALE (default 1): a program built
 * with sanitizers starts and answers several times slower, and its runs get more room this way.
 */
export const TIME_SCALE = Math.max(1, Number(process.env.VORNIC_E2E_TIME_SCALE) || 1);

/**
 * Waits for a promise with a deadline: resolves with its value, or rejects with "<what> did not happen
 * within N ms" when the deadline (scaled like every other) passes first. The timer is cleared either way.
 */
export async function within(promise, timeout, what = "the event") {
  timeout *= TIME_SCALE;
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} did not happen within ${timeout} ms`)), timeout);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

/** Polls fn until it returns a truthy value (which is returned) or the deadline passes. */
export async function waitFor(fn, { timeout = DEFAULT_TIMEOUT, interval = 50, what = "condition" } = {}) {
  timeout *= TIME_SCALE;
  const deadline = Date.now() + timeout;
  let lastError;
  for (;;) {
    try {
      const value = await fn();
      if (value) return value;
    } catch (e) {
      lastError = e;
    }
    if (Date.now() > deadline) {
      const why = lastError ? ` (last error: ${lastError.message ?? lastError})` : "";
      throw new Error(`timed out after ${timeout} ms waiting for ${what}${why}`);
    }
    await new Promise((r) => setTimeout(r, interval));
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** Runs a program to its end; resolves with its standard output, rejects on a non-zero exit. */
export function run(cmd, args, { env = process.env, input, timeout = 15000 } = {}) {
  return new Promise((resolve, reject) => {
    const child = execFile(cmd, args, { env, timeout: timeout * TIME_SCALE, maxBuffer: 64 << 20, encoding: "buffer" }, (err, stdout, stderr) => {
      if (err) {
        err.message += `\n${cmd} ${args.join(" ")}: ${stderr.toString()}`;
        reject(err);
      } else resolve(stdout);
    });
    if (input !== undefined) child.stdin.end(input);
  });
}

function startProcess(cmd, args, env, logName) {
  const child = spawn(cmd, args, { env, stdio: ["ignore", "pipe", "pipe"] });
  const out = [];
  child.stdout.on("data", (d) => out.push(d));
  child.stderr.on("data", (d) => out.push(d));
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  return { child, exited, output: () => Buffer.concat(out).toString(), name: logName };
}

const hasExited = (child) => child.exitCode !== null || child.signalCode !== null;

/** Asks a process to end; one that is still there after five seconds is killed. */
async function stopProcess(p, signal = "SIGTERM") {
  if (!p || hasExited(p.child)) return;
  p.child.kill(signal);
  try {
    await waitFor(() => hasExited(p.child), { timeout: 5000, what: `${p.name ?? "a process"} to end` });
  } catch {
    p.child.kill("SIGKILL");
  }
  await p.exited;
}

const xSessionScript = new URL("../../scripts/x-session", import.meta.url).pathname;

/**
 * Runs scripts/x-session with the arguments and resolves, once it prints the display, with the running
 * script (stopping it takes down what it started); rejects with what it said when it ends first.
 */
async function startXSession(args, what) {
  const session = startProcess(xSessionScript, [...args, "--timeout", String(Math.ceil(20 * TIME_SCALE))], process.env, what);
  const firstLine = new Promise((resolve) => {
    let text = "";
    session.child.stdout.on("data", (d) => {
      text += d.toString();
      if (text.includes("\n")) resolve(text.split("\n")[0].trim());
    });
    session.exited.then(() => resolve(""));
  });
  let display;
  try {
    display = await within(firstLine, 120000, what);
  } catch (e) {
    await stopProcess(session);
    throw e;
  }
  if (!display) throw new Error(`${what}: x-session ended: ${session.output().trim()}`);
  return { session, display };
}

/**
 * An X server of its own, from scripts/x-session: Xvfb picks a free display number, openbox manages
 * the windows, trayer (unless tray: false) hosts tray icons at the bottom edge; each is ready when this
 * resolves.
 */
export async function startDesktop({ width = 1920, height = 1080, tray = true } = {}) {
  const { session, display } = await startXSession(
    ["--size", `${width}x${height}`, ...(tray ? ["--tray"] : [])],
    "the desktop (Xvfb, openbox and trayer) to start",
  );
  const env = { ...process.env, DISPLAY: display };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  const desktop = {
    display,
    env,
    width,
    height,
    processes: [],
    x: (cmd, args, opts = {}) => run(cmd, args, { env, ...opts }),
  };
  desktop.stop = async () => {
    for (const p of desktop.processes.reverse()) await stopProcess(p);
    await stopProcess(session);
  };
  return desktop;
}

/** Starts trayer, an XEmbed tray host, as a dock with a strut at the bottom edge, on a running desktop. */
export async function startTray(desktop) {
  const { session } = await startXSession(["--display", desktop.display, "--no-wm", "--tray"], "trayer to host a tray");
  desktop.processes.push(session);
  return session;
}

/** Parses one window of `xwininfo -root -tree`: id, name, class, size and absolute position. */
export async function windowTree(desktop) {
  // xwininfo walks the tree one request at a time: a window destroyed during the walk (a closing
  // overlay, a tray balloon) fails it with BadWindow, so the walk is made again.
  let tree;
  for (let attempt = 1; ; attempt++) {
    try {
      tree = (await desktop.x("xwininfo", ["-root", "-tree"])).toString();
      break;
    } catch (e) {
      if (attempt >= 5 || !/Bad (Window|Drawable)/.test(String(e.message))) throw e;
    }
  }
  const windows = [];
  const re = /^\s*(0x[0-9a-f]+) (?:"([^"]*)"|\(has no name\)): \(([^)]*)\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)/gm;
  for (const m of tree.matchAll(re)) {
    windows.push({
      id: m[1],
      name: m[2] ?? "",
      cls: m[3],
      width: +m[4],
      height: +m[5],
      x: +m[8],
      y: +m[9],
      depth: m[0].match(/^\s*/)[0].length,
    });
  }
  return windows;
}

/** The outer geometry and map state of one window, from xwininfo. */
export async function windowInfo(desktop, id) {
  const text = (await desktop.x("xwininfo", ["-id", id])).toString();
  const num = (label) => +text.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1];
  return {
    x: num("Absolute upper-left X"),
    y: num("Absolute upper-left Y"),
    width: num("Width"),
    height: num("Height"),
    viewable: /Map State: IsViewable/.test(text),
    overrideRedirect: /Override Redirect State: yes/.test(text),
  };
}

/** The top-level client window of the program with that title that is mapped, or undefined. */
export async function findAppWindow(desktop, title) {
  const ids = (await desktop.x("xdotool", ["search", "--onlyvisible", "--name", `^${escapeRe(title)}$`]).catch(() => ""))
    .toString()
    .split("\n")
    .filter(Boolean);
  for (const dec of ids) {
    const id = "0x" + Number(dec).toString(16);
    const cls = (await desktop.x("xprop", ["-id", id, "WM_CLASS"]).catch(() => "")).toString();
    if (!/"vornic"|"Vornic"/.test(cls)) continue;
    const info = await windowInfo(desktop, id);
    // Menus and tooltips bypass the window manager; the program's windows never do.
    if (info.viewable && !info.overrideRedirect && info.width > 50) return { id, ...info };
  }
  return undefined;
}

export async function activeWindow(desktop) {
  const out = (await desktop.x("xprop", ["-root", "_NET_ACTIVE_WINDOW"])).toString();
  const m = out.match(/window id # (0x[0-9a-f]+)/);
  return m ? Number(m[1]) : 0;
}

/** The work area openbox publishes for the first desktop: x, y, width, height. */
export async function workArea(desktop) {
  const out = (await desktop.x("xprop", ["-root", "_NET_WORKAREA"])).toString();
  const [x, y, width, height] = out.split("=")[1].split(",").map((s) => +s.trim());
  return { x, y, width, height };
}

/** The program's icon inside trayer's panel, once it is docked there. */
export async function trayIcon(desktop) {
  const windows = await windowTree(desktop);
  const panel = windows.findIndex((w) => w.name === "panel" && w.cls.includes('"trayer"'));
  if (panel < 0) return undefined;
  return windows.slice(panel + 1).find((w) => w.depth > windows[panel].depth && /"Vornic"/.test(w.cls) && w.width > 1);
}

function escapeRe(s) {
  return s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/**
 * A home of the test's own: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_STATE_HOME, XDG_CACHE_HOME,
 * XDG_RUNTIME_DIR and TMPDIR (where the single-instance socket lives) below one temporary folder.
 */
export function makeHome(prefix = "vornic-e2e-") {
  const root = mkdtempSync(join(tmpdir(), prefix));
  const dirs = {
    root,
    HOME: join(root, "home"),
    XDG_DATA_HOME: join(root, "home", ".local", "share"),
    XDG_CONFIG_HOME: join(root, "home", ".config"),
    XDG_STATE_HOME: join(root, "home", ".local", "state"),
    XDG_CACHE_HOME: join(root, "home", ".cache"),
    XDG_RUNTIME_DIR: join(root, "run"),
    TMPDIR: join(root, "tmp"),
  };
  for (const [k, v] of Object.entries(dirs)) if (k !== "root") mkdirSync(v, { recursive: true, mode: 0o700 });
  dirs.dataDir = join(dirs.XDG_DATA_HOME, APP_ID);
  dirs.configDir = join(dirs.XDG_CONFIG_HOME, APP_ID);
  dirs.settingsFile = join(dirs.configDir, "settings.json");
  dirs.remove = () => rmSync(root, { recursive: true, force: true });
  return dirs;
}

/** Finds the program's log file below the test's home, wherever the platform puts its log folder. */
export function logFile(home) {
  const candidates = [
    join(home.XDG_STATE_HOME, APP_ID, "Vornic.log"),
    join(home.XDG_DATA_HOME, APP_ID, "logs", "Vornic.log"),
    join(home.XDG_DATA_HOME, APP_ID, "Vornic.log"),
    join(home.XDG_CACHE_HOME, APP_ID, "Vornic.log"),
    join(home.XDG_CONFIG_HOME, APP_ID, "Vornic.log"),
  ];
  return candidates.find((p) => existsSync(p));
}

export function readLog(home) {
  const file = logFile(home);
  return file ? readFileSync(file, "utf8") : "";
}

/**
 * Waits until the log file holds a line matching the pattern: standard output is written before the
 * file, so a line just seen there may not be in the file yet.
 */
export async function waitForLog(home, pattern, { timeout = DEFAULT_TIMEOUT } = {}) {
  await waitFor(() => pattern.test(readLog(home)), { timeout, what: `a log line like ${pattern}` });
}

/** Starts the program on the desktop with the test's home; debugging port chosen free. */
export async function startApp(desktop, home, { extraEnv = {} } = {}) {
  const bin = process.env.VORNIC_BIN;
  if (!bin) throw new Error("VORNIC_BIN must name the program to test");
  const port = await freePort();
  const env = { ...desktop.env, ...pick(home), QTWEBENGINE_REMOTE_DEBUGGING: String(port), ...extraEnv };
  const app = startProcess(bin, [], env, "vornic");
  // VORNIC_E2E_OUTPUT_DIR keeps each program's standard error in a file of its own (the sanitizer run
  // looks for reports there: UndefinedBehaviorSanitizer writes to standard error in this program).
  const outDir = process.env.VORNIC_E2E_OUTPUT_DIR;
  if (outDir) app.child.stderr.pipe(createWriteStream(join(outDir, `vornic.${app.child.pid}.stderr`)));
  app.port = port;
  app.env = env;
  app.home = home;
  app.desktop = desktop;
  // A journey ends its program with SIGTERM, which quits it as its quit item does. The sanitizer run
  // asks for SIGKILL instead (VORNIC_E2E_APP_STOP_SIGNAL): a program quitting while its web engine is
  // still preparing or loading pages leaves the engine's own objects behind at exit, which the leak
  // check would report as ours; the journeys' clean quits ("Keluar") are still checked.
  app.stop = () => stopProcess(app, process.env.VORNIC_E2E_APP_STOP_SIGNAL || "SIGTERM");
  return app;
}

function pick(home) {
  const out = {};
  for (const k of ["HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"])
    out[k] = home[k];
  return out;
}

/** Waits for the start-up line of the program on its standard output. */
export async function waitStarted(app, timeout = 30000) {
  await waitFor(() => app.output().includes("[vornic_lib] Vornic started") || app.child.exitCode !== null, {
    timeout,
    what: "Vornic started",
  });
  if (app.child.exitCode !== null) throw new Error(`the program ended at start-up:\n${app.output()}`);
}

/**
 * The page targets the web engine lists, each with its url and WebSocket. Pages the program keeps
 * prepared for a window's next opening (address ending in "#prepared") belong to no window yet and
 * are left out.
 */
export async function pageTargets(app) {
  const res = await fetch(`http://127.0.0.1:${app.port}/json/list`);
  return (await res.json()).filter((t) => t.type === "page" && !t.url.endsWith("#prepared"));
}

/** Waits for a page whose address contains urlPart and connects to it. */
export async function findPage(app, urlPart, { timeout = DEFAULT_TIMEOUT } = {}) {
  const target = await waitFor(async () => (await pageTargets(app)).find((t) => t.url.includes(urlPart)), {
    timeout,
    what: `a page at ${urlPart}`,
  });
  return CdpPage.connect(target.webSocketDebuggerUrl);
}

/** One page's DevTools connection: commands with answers, evaluation, input, screenshots. */
export class CdpPage {
  static async connect(url) {
    const ws = new WebSocket(url);
    await new Promise((resolve, reject) => {
      ws.addEventListener("open", resolve, { once: true });
      ws.addEventListener("error", () => reject(new Error(`cannot connect to ${url}`)), { once: true });
    });
    return new CdpPage(ws);
  }

  constructor(ws) {
    this.ws = ws;
    this.nextId = 1;
    this.pending = new Map();
    this.closed = new Promise((resolve) => ws.addEventListener("close", resolve, { once: true }));
    ws.addEventListener("message", (ev) => {
      const msg = JSON.parse(ev.data);
      const waiter = this.pending.get(msg.id);
      if (!waiter) return;
      this.pending.delete(msg.id);
      if (msg.error) waiter.reject(new Error(`${waiter.method}: ${msg.error.message}`));
      else waiter.resolve(msg.result);
    });
    ws.addEventListener("close", () => {
      for (const w of this.pending.values()) w.reject(new Error("the page went away"));
      this.pending.clear();
    });
  }

  send(method, params = {}) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.ws.send(JSON.stringify({ id, method, params }));
    });
  }

  /** The value of an expression in the page (promises awaited); page exceptions reject. */
  async evaluate(expression) {
    const r = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) {
      const text = r.exceptionDetails.exception?.description ?? r.exceptionDetails.text;
      throw new Error(`page exception: ${text}`);
    }
    return r.result.value;
  }

  /** Waits until the expression is truthy in the page and returns its value. */
  waitFor(expression, opts = {}) {
    return waitFor(() => this.evaluate(expression), { what: expression, ...opts });
  }

  /** Waits, with a deadline, for the page to go away (its window destroyed). */
  waitClosed(timeout = DEFAULT_TIMEOUT) {
    return within(this.closed, timeout, "the page going away");
  }

  async screenshot() {
    const r = await this.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(r.data, "base64");
  }

  close() {
    this.ws.close();
  }
}

/** Sets the clipboard as another program would: xclip keeps serving it until it is replaced. */
export async function copyWithXclip(desktop, data, target = "UTF8_STRING") {
  const child = spawn("xclip", ["-quiet", "-selection", "clipboard", "-t", target, "-i"], {
    env: desktop.env,
    stdio: ["pipe", "ignore", "ignore"],
  });
  child.stdin.end(data);
  desktop.processes.push({ child, exited: new Promise((r) => child.on("exit", r)), name: "xclip" });
  await waitFor(async () => (await desktop.x("xclip", ["-o", "-selection", "clipboard", "-t", "TARGETS"]).catch(() => ""))
    .toString()
    .includes(target), { what: `xclip to own the clipboard with ${target}` });
  return child;
}

/**
 * Right-clicks the tray icon and waits for its menu to open; returns the menu window.
 *
 * Two presses of one button within the double-click interval (400 ms) and distance (5 px) are a double
 * click to the toolkit, and the second press of a double right-click opens no menu. A journey that picks
 * an item and right-clicks the icon again at once is that fast (the second menu never opened when the
 * popup picked from the first one came and went within 300 ms), so the right-clicks land alternately on
 * the icon's upper left and lower right quarter, more than the double-click distance apart.
 */
export async function openTrayMenu(desktop) {
  const icon = await waitFor(() => trayIcon(desktop), { what: "the tray icon" });
  const before = new Set((await windowTree(desktop)).map((w) => w.id));
  desktop.trayClicks = (desktop.trayClicks ?? 0) + 1;
  const part = desktop.trayClicks % 2 ? 0.25 : 0.75;
  const at = [icon.x + Math.round(icon.width * part), icon.y + Math.round(icon.height * part)];
  await desktop.x("xdotool", ["mousemove", String(at[0]), String(at[1]), "click", "3"]);
  return waitFor(async () =>
    (await windowTree(desktop)).find((w) => !before.has(w.id) && /"Vornic"/.test(w.cls) && w.height > 100), {
    what: "the tray menu",
  });
}

/**
 * Picks the n-th enabled item of the open tray menu (1-based, separators not counted) with the keyboard,
 * as a user would with the arrow keys and Enter.
 */
export async function pickTrayItem(desktop, n) {
  const keys = Array.from({ length: n }, () => "Down");
  await desktop.x("xdotool", ["key", "--delay", "30", ...keys, "Return"]);
}
