// Kill-and-restart rounds for the crash consistency loop: the program is killed with SIGKILL at a random
// moment while a copy storm, an image-heavy capture commit and a stream of settings updates run, and the
// files it leaves are checked before and after the next start.
import { spawn } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { startApp, waitStarted, waitFor, findPage, readLog, within } from "./harness.mjs";
import { makePlan, runStorm, queryDb, rng } from "./storm_lib.mjs";
import { openCapture, prepareNoisyPng, sendCommit, watchCommitFiles, maxClipId, commitOutcome } from "./crash_capture.mjs";

// The random moment of a kill is what the loop varies: this pause is the behaviour under test, not a wait
// for something to happen.
const killMoment = (ms) => new Promise((r) => setTimeout(r, ms));

/** Calls a command through the page's own bridge (one channel per page, made on first use). */
export async function invokeIn(page, command, args = {}, timeoutMs = 15000) {
  // The channel script is injected when the document is created; a page found early is not there yet.
  await page.waitFor("typeof QWebChannel === 'function' && !!window.qt?.webChannelTransport", { timeout: 10000 });
  const call = `(async () => {
    window.__crashBridge ??= new Promise((resolve) =>
      new QWebChannel(qt.webChannelTransport, (ch) => resolve(ch.objects.bridge)));
    const bridge = await window.__crashBridge;
    return await new Promise((resolve) =>
      bridge.invoke(${JSON.stringify(command)}, ${JSON.stringify(JSON.stringify(args))}, null, "{}", resolve));
  })()`;
  return JSON.parse(await within(page.evaluate(call), timeoutMs, `an answer to ${command}`));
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
 * One round: run the three workloads on the running program and kill it. A "random" round kills at a
 * random moment up to killWindowMs after the first settings update went through. A "commit" round first
 * measures one capture commit (from the call to its thumbnail on disk), then starts another and kills the
 * program at a random moment within that measured time; `commit` tells where the kill landed.
 */
export async function workloadUntilKilled(desktop, app, { seed, kind = "random", killWindowMs = [0, 3000] }) {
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

  // Settings updates through the settings page. A random round's kill comes at a random moment after the
  // first one went through (or after a while without one, on a machine too busy to open the window).
  let writing;
  const settingsWriting = new Promise((r) => (writing = r));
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
  const picture = () => ({ width: 1200 + Math.floor(rand() * 400), height: 700 + Math.floor(rand() * 300), seed: Math.floor(rand() * 1e9) });
  const commitOnce = async (aimed) => {
    const capture = await openCapture(desktop, app);
    if (!capture) return null;
    const size = picture();
    try {
      const length = await prepareNoisyPng(capture.page, size);
      const files = watchCommitFiles(app.home, length);
      const afterId = maxClipId(app.home);
      let closedAt = Infinity;
      const taken = capture.page.closed.then(() => (closedAt = performance.now()));
      const sentAt = performance.now();
      stats.commits++;
      await sendCommit(capture.page, capture.sessionId);
      if (aimed) return { ...size, afterId, sentAt, taken, closedAt: () => closedAt, files };
      const ended = await within(files.ended, 20000, "the commit's thumbnail").catch(() => null);
      files.stop();
      if (ended === null) return null;
      stats.commitsOk++;
      return { taken: Math.min(closedAt, ended) - sentAt, ended: ended - sentAt };
    } finally {
      if (!aimed) capture.page.close();
    }
  };

  const began = Date.now();
  let commit = null;
  if (kind === "commit") {
    // Measured on this machine as it is loaded now, then aimed at; a round that cannot open the overlay
    // within its minute is killed at a random moment instead.
    const aimedKill = (async () => {
      const deadline = Date.now() + 60000;
      let measured = null;
      while (measured === null && Date.now() < deadline) measured = await commitOnce(false).catch(() => null);
      if (measured === null) return null;
      for (;;) {
        if (Date.now() > deadline) return null;
        const aimed = await commitOnce(true).catch(() => null);
        if (!aimed) continue;
        // Counted from the moment the program takes the capture (its overlay goes away), within the time
        // the measured commit took from there to its thumbnail.
        // Past the deadline the kill still comes; the outcome read afterwards says where it landed.
        await within(Promise.race([aimed.taken, aimed.files.ended]), 20000, "the program taking the capture").catch(() => {});
        const delay = rand() * Math.max(0, measured.ended - measured.taken);
        await killMoment(delay);
        return { ...aimed, measured, delay };
      }
    })();
    commit = await aimedKill;
    if (!commit) await killMoment(killWindowMs[0] + Math.floor(rand() * (killWindowMs[1] - killWindowMs[0])));
  } else {
    tasks.push((async () => {
      while (!stop) await commitOnce(false).catch(() => null);
    })());
    await within(settingsWriting, 15000, "a settings write").catch(() => {});
    await killMoment(killWindowMs[0] + Math.floor(rand() * (killWindowMs[1] - killWindowMs[0])));
  }
  const killedAt = performance.now();
  app.child.kill("SIGKILL");
  second?.child.kill("SIGKILL");
  await app.exited;
  await second?.ended;
  stop = true;
  storm?.kill("SIGTERM");
  await within(Promise.allSettled(tasks), 10000, "the round's tasks ending").catch(() => {});

  let aimed = null;
  if (commit) {
    commit.files.stop();
    const outcome = commitOutcome(app.home, commit);
    // Inside: the program had taken the capture (its overlay had gone) or had begun its row, and the
    // row did not name its files yet. A kill while the call was still on its way counts as before.
    const where = outcome === "done" ? "after" : outcome === "unfinished" || commit.closedAt() < killedAt ? "inside" : "before";
    aimed = { where, outcome, measured: Math.round(commit.measured.ended - commit.measured.taken), delay: Math.round(commit.delay) };
  }
  return { ...stats, killAt: Date.now() - began, aimed };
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
