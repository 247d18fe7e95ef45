#!/usr/bin/env node
// Screenshots copied into the real program, read by its recognition worker:
//   VORNIC_BIN=build/release-tests/src/vornic node --experimental-websocket bench/recognition/queue.mjs DIR [N]
// DIR holds PNG screenshots (bench/recognition/recall.mjs leaves its test set there). First ten of them
// are copied with xclip three seconds apart: the time from each copy to its words stored (from then
// the popup's search finds it). Then N more (default 50) are copied back to back, 0.7 s apart: the time
// until the last is read, and the process tree's proportional set size at rest before, at its highest
// while the queue is worked off, and again at rest after it.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import {
  startDesktop,
  makeHome,
  startApp,
  waitStarted,
  waitFor,
  copyWithXclip,
  run,
} from "../../tests/e2e/harness.mjs";
import { processTree } from "../../tests/e2e/hostile_lib.mjs";

const [dir, count = "50"] = process.argv.slice(2);
if (!dir) throw new Error("usage: queue.mjs DIR [N]");
const files = readdirSync(dir)
  .filter((f) => f.endsWith(".png"))
  .sort()
  .map((f) => join(dir, f));
const single = files.slice(0, 10);
const queued = files.slice(10, 10 + Number(count));
if (queued.length < Number(count))
  throw new Error(
    `DIR holds ${files.length} PNGs; ${10 + Number(count)} are needed`,
  );

const pss = (root) =>
  processTree(root).reduce((sum, pid) => {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      return sum + Number(rollup.match(/^Pss:\s+(\d+)/m)?.[1] ?? 0);
    } catch {
      return sum;
    }
  }, 0);
const MiB = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const quantile = (xs, q) =>
  [...xs].sort((a, b) => a - b)[
    Math.min(xs.length - 1, Math.ceil(q * xs.length) - 1)
  ];

const desktop = await startDesktop({ width: 1920, height: 1080 });
const home = makeHome("vornic-bench-recognition-");
const app = await startApp(desktop, home);
try {
  await waitStarted(app, 60000);
  const db = join(home.dataDir, "history.db");
  const sql = async (q) => {
    const out = (
      await run("sqlite3", ["-json", "-cmd", ".timeout 3000", db, q])
    )
      .toString()
      .trim();
    return out ? JSON.parse(out) : [];
  };
  const readCount = async () =>
    (await sql("SELECT count(*) AS n FROM clips WHERE recognition = 1"))[0]
      ?.n ?? 0;
  const copy = async (file) => {
    const child = await copyWithXclip(desktop, readFileSync(file), "image/png");
    return { child, at: performance.now() };
  };

  await sleep(5000);
  const rest = pss(app.child.pid);

  const latencies = [];
  for (const file of single) {
    const before = await readCount();
    const { at } = await copy(file);
    await waitFor(async () => (await readCount()) > before, {
      interval: 20,
      timeout: 60000,
      what: "the words read",
    });
    latencies.push(performance.now() - at);
    await sleep(3000);
  }
  console.log(
    `one at a time (${single.length}): copy to words stored p50 ${quantile(latencies, 0.5).toFixed(0)} ms, ` +
      `p95 ${quantile(latencies, 0.95).toFixed(0)} ms, max ${Math.max(...latencies).toFixed(0)} ms`,
  );

  await sleep(3000);
  const before = pss(app.child.pid);
  const start = await readCount();
  let peak = before;
  const t0 = performance.now();
  for (const file of queued) {
    await copy(file);
    peak = Math.max(peak, pss(app.child.pid));
    await sleep(700);
  }
  await waitFor(
    async () => {
      peak = Math.max(peak, pss(app.child.pid));
      return (await readCount()) >= start + queued.length;
    },
    { interval: 200, timeout: 600000, what: "every queued screenshot read" },
  );
  const drained = performance.now() - t0;
  await sleep(3000);
  const after = pss(app.child.pid);
  console.log(
    `queue of ${queued.length}, copied 0.7 s apart: all read ${(drained / 1000).toFixed(1)} s after the first copy; ` +
      `tree PSS at start ${MiB(rest)}, before the queue ${MiB(before)}, highest ${MiB(peak)}, ` +
      `3 s after ${MiB(after)} (${after >= before ? "+" : ""}${MiB(after - before)})`,
  );
} finally {
  await app.stop();
  await desktop.stop();
  home.remove();
}
