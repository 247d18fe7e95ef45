// Kill-and-restart rounds for the crash consistency loop: the program is killed with SIGKILL at a random
// moment while a copy storm, an image-heavy capture commit and a stream of settings updates run, and the
// files it leaves are checked before and after the next start.
import { spawn } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { startApp, waitStarted, waitFor, findPage, findAppWindow, readLog } from "./harness.mjs";
import { makePlan, runStorm, queryDb, rng } from "./storm_lib.mjs";

/** Calls a command through the page's own bridge (one channel per page, made on first use). */
export async function invokeIn(page, command, args = {}, raw = null, timeoutMs = 15000) {
  // The channel script is injected when the document is created; a page found early is not there yet.
  await page.waitFor("typeof QWebChannel === 'function' && !!window.qt?.webChannelTransport", { timeout: 10000 });
  const call = `(async () => {
    window.__crashBridge ??= new Promise((resolve) =>
      new QWebChannel(qt.webChannelTransport, (ch) => resolve(ch.objects.bridge)));
    const bridge = await window.__crashBridge;
    const raw = ${JSON.stringify(raw)};
    let body = null;
    if (raw && raw.noise) {
      const c = document.createElement("canvas");
      c.width = raw.width; c.height = raw.height;
      const g = c.getContext("2d");
      const img = g.createImageData(raw.width, raw.height);
      let s = raw.seed >>> 0 || 1;
      for (let i = 0; i < img.data.length; i++) { s ^= s << 13; s ^= s >>> 17; s ^= s << 5; img.data[i] = i % 4 === 3 ? 255 : s & 255; }
      g.putImageData(img, 0, 0);
      const blob = await new Promise((r) => c.toBlob(r, "image/png"));
      const bytes = new Uint8Array(await blob.arrayBuffer());
      let bin = "";
      for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      body = btoa(bin);
    }
    const answer = await new Promise((resolve) =>
      bridge.invoke(${JSON.stringify(command)}, ${JSON.stringify(JSON.stringify(args))}, body,
                    JSON.stringify(raw ? raw.headers : {}), resolve));
    return answer;
  })()`;
  let timer;
  const late = new Promise((_, reject) => (timer = setTimeout(() => reject(new Error(`${command} did not answer`)), timeoutMs)));
  try {
    return JSON.parse(await Promise.race([page.evaluate(call), late]));
  } finally {
    clearTimeout(timer);
  }
}

/** What the program left on disk, read as another program would. */
export function inspectData(home) {
  const dbPath = join(home.dataDir, "history.db");
  const integrity = queryDb(dbPath, "PRAGMA integrity_check").map((r) => r.integrity_check).join(",");
  const rows = queryDb(dbPath, "SELECT id, kind, image_file, thumb_file FROM clips");
  const images = new Set(readdirSync(join(home.dataDir, "images")));
  const thumbs = new Set(readdirSync(join(home.dataDir, "thumbs")));
  const named = { images: new Set(), thumbs: new Set() };
  let missing = 0;
  for (const r of rows) {
    if (r.kind !== "image") continue;
    if (!r.image_file || !images.has(r.image_file)) missing++;
    if (!r.thumb_file || !thumbs.has(r.thumb_file)) missing++;
    if (r.image_file) named.images.add(r.image_file);
    if (r.thumb_file) named.thumbs.add(r.thumb_file);
  }
  const orphans = [...images].filter((f) => !named.images.has(f)).length + [...thumbs].filter((f) => !named.thumbs.has(f)).length;
  return { integrity, rows: rows.length, imageRows: rows.filter((r) => r.kind === "image").length, missing, orphans };
}

/** settings.json must be one whole document; returns it, or throws with what is wrong. */
export function readSettingsWhole(home) {
  const text = readFileSync(home.settingsFile, "utf8");
  return JSON.parse(text);
}

/**
 * The settings window, opened the way a user's second launch opens it. The second copy is handed to
 * track (killed with the program: a second copy that outlives the first becomes the running one).
 */
export async function openSettingsPage(app, track) {
  const second = spawn(process.env.VORNIC_BIN, [], { env: app.env, stdio: "ignore" });
  const ended = new Promise((r) => {
    second.on("exit", r);
    second.on("error", r);
  });
  track(second, ended);
  await ended;
  return findPage(app, "settings.html");
}

/**
 * One round: start (or use) the program, run the three workloads, kill it at a random moment within
 * killWindowMs, and report what each workload got done.
 */
export async function workloadUntilKilled(desktop, app, { seed, killWindowMs = [0, 3000] }) {
  const rand = rng(Math.imul(seed, 2654435761) ^ 0x5bd1e995);
  for (let i = 0; i < 8; i++) rand();
  const stats = { copies: 0, commits: 0, commitsOk: 0, settingsWrites: 0, maxItemsSent: [] };
  let stop = false;
  const tasks = [];

  // A storm of mixed copies, images among them, 20 to 160 ms apart.
  const plan = makePlan({ count: 250, seed, mix: { text: 3, files: 1, image: 3 }, gapMs: (_, r) => 20 + Math.floor(r() * 140), tag: `crash${seed}` });
  let storm;
  let second;
  tasks.push(runStorm(desktop, plan, { lingerMs: 200, onCopy: () => stats.copies++, onSpawn: (c) => (storm = c) }).catch(() => {}));

  // Settings updates through the settings page. The kill comes at a random moment after the first one
  // went through (or after a while without one, on a machine too busy to open the window).
  let writing;
  const settingsWriting = new Promise((r) => (writing = r));
  setTimeout(() => writing(), 15000).unref();
  tasks.push((async () => {
    const page = await openSettingsPage(app, (child, ended) => (second = { child, ended })).catch(() => null);
    if (!page) return;
    try {
      while (!stop) {
        const maxItems = 100 + Math.floor(rand() * 4000);
        stats.maxItemsSent.push(maxItems);
        const r = await invokeIn(page, "settings_update", { patch: { history: { maxItems } } }).catch(() => null);
        if (r?.ok) {
          stats.settingsWrites++;
          writing();
        }
      }
    } catch {
      // the program was killed
    } finally {
      page.close();
    }
  })());

  // Image-heavy capture commits: the region shortcut opens the overlay, whose bridge commits a large noisy PNG.
  tasks.push((async () => {
    while (!stop) {
      await desktop.x("xdotool", ["key", "ctrl+alt+a"]).catch(() => {});
      const page = await findPage(app, "overlay.html", { timeout: 8000 }).catch(() => null);
      if (!page) continue;
      try {
        // A capture whose overlay is not shown in time is cancelled by the program; commit only to a shown one.
        await waitFor(() => findAppWindow(desktop, "Vornic capture"), { timeout: 8000, what: "the overlay window" });
        const info = await invokeIn(page, "capture_frame_info");
        if (!info?.ok?.sessionId) continue;
        stats.commits++;
        const r = await invokeIn(page, "capture_commit", {}, {
          noise: true, width: 1200 + Math.floor(rand() * 400), height: 700 + Math.floor(rand() * 300), seed: Math.floor(rand() * 1e9),
          headers: { "x-session-id": info.ok.sessionId, "x-action": "copy" },
        });
        if (r?.ok) stats.commitsOk++;
      } catch {
        // the page goes away when the commit ends the capture, or when the program is killed
      } finally {
        page.close();
      }
    }
  })());

  const began = Date.now();
  await settingsWriting;
  const killAt = killWindowMs[0] + Math.floor(rand() * (killWindowMs[1] - killWindowMs[0]));
  await new Promise((r) => setTimeout(r, killAt));
  app.child.kill("SIGKILL");
  second?.child.kill("SIGKILL");
  await app.exited;
  await second?.ended;
  stop = true;
  storm?.kill("SIGTERM");
  await Promise.race([Promise.allSettled(tasks), new Promise((r) => setTimeout(r, 10000))]);
  return { ...stats, killAt: Date.now() - began };
}

/** Starts the program and waits for it; throws with its output when the start fails. */
export async function startChecked(desktop, home) {
  const app = await startApp(desktop, home);
  await waitStarted(app, 60000);
  return app;
}

/** Lines of the start-up sweep in the log, to show it is written once per start that found something. */
export function sweepLines(home) {
  return readLog(home).split("\n").filter((l) => l.includes("unfinished image clips")).length;
}

export { waitFor, existsSync };
