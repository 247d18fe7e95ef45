// What the opening benchmarks share: a stopwatch on the X server's map events and the wait for the
// program's next prepared page.
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";

import { startDesktop, makeHome, startApp, waitStarted, waitFor, trayIcon, CdpPage } from "../tests/e2e/harness.mjs";
// The program's process tree, as the boundary journeys read it.
export { processTree } from "../tests/e2e/hostile_lib.mjs";

/**
 * The program's windows as the X server puts them on the screen, from the map watcher (one X client
 * listening to map events), so an opening is timed to the millisecond it appears, not to when a poll
 * happened to look.
 */
export function watchMaps(desktop) {
  const tool = process.env.VORNIC_WATCH_MAP;
  if (!tool) throw new Error("VORNIC_WATCH_MAP must name the map watcher (build target vornic_e2e_watch_map)");
  const child = spawn(tool, [], { env: desktop.env, stdio: ["pipe", "pipe", "inherit"] });
  const events = [];
  events.presses = [];
  createInterface({ input: child.stdout }).on("line", (line) => {
    const m = line.match(/^(\d+) (mapped|unmapped) (.*)$/);
    const p = line.match(/^(\d+) pressed$/);
    if (m) events.push({ at: Number(m[1]), kind: m[2], title: m[3] });
    else if (p) events.presses.push(Number(p[1]));
    else if (line === "ready") events.ready = true;
    else if (line.startsWith("no key")) events.failure = line;
  });
  return {
    ready: () => waitFor(() => events.ready, { what: "the map watcher" }),
    /** The first time after `since` that a window with that title was mapped (or unmapped). */
    next: (kind, title, since, timeout) =>
      waitFor(() => events.find((e) => e.kind === kind && e.title === title && e.at >= since)?.at, {
        interval: 5,
        timeout,
        what: `${title} ${kind}`,
      }),
    /**
     * Presses a key combination ("ctrl+alt+a") from the watcher's own connection; the moment it was
     * sent, on the clock of the map events. A helper process per press would put its start-up, tens of
     * milliseconds, into every figure.
     */
    press: async (combo) => {
      const count = events.presses.length;
      child.stdin.write(`key ${combo.split("+").map(keysym).join(" ")}\n`);
      return waitFor(() => {
        if (events.failure) throw new Error(events.failure);
        return events.presses[count];
      }, { interval: 2, what: `the press of ${combo}` });
    },
    stop: () => child.stdin.end(),
  };
}

/** The keysym, in hexadecimal, of a key name as the benchmarks write them. */
function keysym(name) {
  const named = { ctrl: 0xffe3, alt: 0xffe9, shift: 0xffe1, escape: 0xff1b, return: 0xff0d };
  const code = named[name.toLowerCase()] ?? (name.length === 1 ? name.toLowerCase().codePointAt(0) : undefined);
  if (code === undefined) throw new Error(`no keysym known for ${name}`);
  return code.toString(16);
}

/** Waits until the program has the next page of that kind prepared and loaded, as it has a moment after an opening. */
export async function preparedLoaded(app, page) {
  await waitFor(
    async () => {
      const list = await (await fetch(`http://127.0.0.1:${app.port}/json/list`)).json();
      const target = list.find((t) => t.type === "page" && t.url.endsWith(`/${page}#prepared`));
      if (!target) return false;
      const cdp = await CdpPage.connect(target.webSocketDebuggerUrl);
      try {
        return (await cdp.evaluate("document.readyState")) === "complete";
      } finally {
        cdp.close();
      }
    },
    { interval: 20, what: `a prepared ${page}` },
  );
}

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

/** What the benchmarks open: the shortcut, the window's title and its page. */
export const POPUP = { key: "ctrl+alt+v", title: "Vornic", page: "popup.html" };
export const OVERLAY = { key: "ctrl+alt+a", title: "Vornic capture", page: "overlay.html" };

/**
 * One opening: waits for the prepared page, presses the shortcut, waits until the window is on the
 * screen, runs whileOpen(t0) if given, closes it with Escape and waits until it is gone. The press and
 * the map as times in ms, plus whatever whileOpen returned.
 */
export async function openAndClose(desktop, app, maps, { key, title, page }, whileOpen) {
  await preparedLoaded(app, page);
  const t0 = await maps.press(key);
  const shown = await maps.next("mapped", title, t0);
  const seen = whileOpen ? await whileOpen(t0) : undefined;
  await desktop.x("xdotool", ["key", "Escape"]);
  try {
    await maps.next("unmapped", title, shown, 3000);
  } catch {
    // Seen once in several hundred openings: an Escape sent within milliseconds of the window's
    // appearance left it open. A user would press it again; the figures are the openings, so the run
    // goes on, and says so.
    console.log(`${title} was still open 3 s after Escape; pressing Escape again`);
    await desktop.x("xdotool", ["key", "Escape"]);
    await maps.next("unmapped", title, shown);
  }
  return { t0, shown, seen };
}

/**
 * Runs work(desktop, app, { startup, maps }) against the program started on a fresh desktop of that
 * size, once its tray icon is docked; startup is the time from its start to the icon in ms.
 */
export async function withProgram(prefix, width, height, work) {
  const desktop = await startDesktop({ width, height });
  const home = makeHome(prefix);
  const t0 = performance.now();
  const app = await startApp(desktop, home);
  try {
    await waitStarted(app, 60000);
    await waitFor(() => trayIcon(desktop), { interval: 5, timeout: 60000, what: "the tray icon" });
    const startup = performance.now() - t0;
    await desktop.x("xdotool", ["mousemove", "400", "300"]);
    const maps = watchMaps(desktop);
    try {
      await maps.ready();
      await work(desktop, app, { startup, maps });
    } finally {
      maps.stop();
    }
  } finally {
    await app.stop();
    await desktop.stop();
    home.remove();
  }
}

