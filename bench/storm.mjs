#!/usr/bin/env node
// Copy storms against the real program on its own X server, with the figures printed as tables.
//   node --experimental-websocket bench/storm.mjs [--count 10000] [--interval 150] [--xclip 200]
//        [--sweep 10,50,99,101,200] [--groups 20] [--no-noise] [--seed 1]
// VORNIC_BIN names the program (default build/release-tests/src/vornic, else build/dev/src/vornic) and
// VORNIC_CLIP_STORM the clipboard owner tool (default beside it in tests/tools).
//
// Phases, each with a fresh home:
//   storm   --count mixed copies (texts, file lists, images) --interval ms apart, set by the owner tool,
//           while the popup is opened, searched and closed with xdotool
//   xclip   --xclip copies, one xclip process per copy, 400 ms apart (process start-up sets the pace)
//   sweep   for each gap: --groups groups of five copies that many ms apart, groups 400 ms apart
// The storm phase's figures are also written, one JSON object per line, to the file --out names.
import { spawn } from "node:child_process";
import { appendFileSync, existsSync, mkdirSync, writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { startDesktop, makeHome, startApp, waitStarted, waitFor } from "../tests/e2e/harness.mjs";
import { makePlan, runStorm, ClipCollector, judge, waitCaughtUp } from "../tests/e2e/storm_lib.mjs";
import { startUserNoise } from "../tests/e2e/storm_lib_ui.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => {
    if (a.startsWith("--")) acc.push([a.slice(2), all[i + 1] && !all[i + 1].startsWith("--") ? all[i + 1] : "1"]);
    return acc;
  }, []),
);
const count = +(args.count ?? 10000);
const interval = +(args.interval ?? 150);
const xclipCount = +(args.xclip ?? 200);
const sweep = (args.sweep ?? "10,50,99,101,200").split(",").filter(Boolean).map(Number);
const groups = +(args.groups ?? 20);
const seed = +(args.seed ?? 1);
const noise = !args["no-noise"];
const skip = new Set((args.skip ?? "").split(",").filter(Boolean));

process.env.VORNIC_BIN ??= ["release-tests", "dev"].map((p) => join(root, "build", p, "src", "vornic")).find(existsSync);
process.env.VORNIC_CLIP_STORM ??= join(dirname(dirname(process.env.VORNIC_BIN)), "tests", "tools", "vornic_clip_storm");

async function withProgram(tag, body) {
  const desktop = await startDesktop();
  const home = makeHome(`vornic-bench-${tag}-`);
  mkdirSync(home.configDir, { recursive: true });
  writeFileSync(home.settingsFile, JSON.stringify({ history: { maxItems: 5000 } }));
  const app = await startApp(desktop, home);
  try {
    await waitStarted(app);
    return await body({ desktop, home, app, collector: new ClipCollector(home.dataDir) });
  } finally {
    await app.stop();
    await desktop.stop();
    home.remove();
  }
}

// Polls the database while the storm runs, so rows trimmed past the item limit are still seen.
async function stormWithPolling(desktop, plan, collector, onCopy) {
  const timer = setInterval(() => collector.poll(), 2000);
  try {
    const times = await runStorm(desktop, plan, { onCopy });
    await waitCaughtUp(collector, plan, { timeout: 60000 }).catch(() => {});
    collector.poll();
    return times;
  } finally {
    clearInterval(timer);
  }
}

function row(cells) {
  return `| ${cells.join(" | ")} |`;
}

const results = [];
const started = Date.now();

if (!skip.has("storm") && count > 0) {
  const r = await withProgram("storm", async ({ desktop, app, collector }) => {
    const plan = makePlan({ count, gapMs: interval, seed });
    const user = noise ? startUserNoise(desktop, app) : null;
    const t0 = Date.now();
    const times = await stormWithPolling(desktop, plan, collector, (i) => {
      if (i > 0 && i % 500 === 0) process.stderr.write(`storm: ${i} copies, ${Math.round((Date.now() - t0) / 1000)} s\n`);
    });
    const u = user ? await user.stop() : { rounds: 0 };
    return { ...judge(plan, times, collector), popupRounds: u.rounds, running: app.child.exitCode === null };
  });
  results.push({ phase: `owner tool, ${interval} ms`, ...r });
  if (args.out) appendFileSync(args.out, JSON.stringify({ when: new Date().toISOString(), phase: "storm", count, interval, ...r }) + "\n");
}

if (!skip.has("xclip") && xclipCount > 0) {
  const r = await withProgram("xclip", async ({ desktop, collector }) => {
    const plan = makePlan({ count: xclipCount, gapMs: 400, seed: seed + 1, tag: "xclip" });
    const targets = { text: "UTF8_STRING", files: "text/uri-list", image: "image/png" };
    const times = [];
    const t0 = Date.now();
    const children = [];
    for (const copy of plan) {
      const wait = copy.plannedAt - (Date.now() - t0);
      if (wait > 0) await new Promise((r) => setTimeout(r, wait));
      times.push(Date.now() - t0);
      const child = spawn("xclip", ["-quiet", "-selection", "clipboard", "-t", targets[copy.kind], "-i"], {
        env: desktop.env,
        stdio: ["pipe", "ignore", "ignore"],
      });
      child.stdin.end(copy.bytes);
      children.push(child);
      if (times.length % 50 === 0) collector.poll();
    }
    await waitCaughtUp(collector, plan, { timeout: 30000 }).catch(() => {});
    for (const c of children) if (c.exitCode === null) c.kill();
    return judge(plan, times, collector);
  });
  results.push({ phase: "xclip, 400 ms", ...r });
}

const sweepRows = [];
if (!skip.has("sweep")) {
  for (const gap of sweep) {
    const r = await withProgram(`sweep${gap}`, async ({ desktop, collector }) => {
      const plan = makePlan({ count: groups * 5, seed: seed + gap, gapMs: (i) => (i % 5 === 4 ? 400 : gap), tag: `sweep${gap}` });
      const times = await stormWithPolling(desktop, plan, collector);
      return judge(plan, times, collector);
    });
    sweepRows.push({ gap, ...r });
  }
}

const load = loadavg().map((l) => l.toFixed(1)).join(" ");
console.log(`\nCopy storms (${new Date().toISOString()}, ${Math.round((Date.now() - started) / 1000)} s, load average ${load}, program ${process.env.VORNIC_BIN})\n`);
console.log(row(["phase", "copies", "stand-alone", "clips", "lost (unread / dropped)", "doubled", "corrupted", "burst copies", "leaked", "read p50 / p99 ms"]));
console.log(row(Array(10).fill("---")));
for (const r of results)
  console.log(row([r.phase, r.copies, r.expected, r.recorded, `${r.lost} (${r.unread} / ${r.dropped})`, r.doubled, r.corrupted, r.inBurst, r.leaked, `${r.readMs.p50} / ${r.readMs.p99}`]));
if (sweepRows.length) {
  console.log(`\nBurst sweep: ${groups} groups of five copies, the gap inside a group as given, 400 ms between groups\n`);
  console.log(row(["gap ms", "copies", "clips", "clips per group", "stand-alone lost", "corrupted", "leaked"]));
  console.log(row(Array(7).fill("---")));
  for (const r of sweepRows)
    console.log(row([r.gap, r.copies, r.recorded, (r.recorded / groups).toFixed(2), r.lost, r.corrupted, r.leaked]));
}
for (const r of [...results, ...sweepRows])
  if (r.lostSamples.length || r.corruptedSamples.length) console.error(JSON.stringify({ phase: r.phase ?? r.gap, lost: r.lostSamples, corrupted: r.corruptedSamples }));
