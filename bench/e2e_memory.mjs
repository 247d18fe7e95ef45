// Memory of the real program under Xvfb, process by process, while the popup is opened and closed in
// batches: at rest after one popup, then after each batch. Prints each process's resident and
// proportional size and its anonymous memory, and the mappings that grew most since the last reading,
// so a growth shows where it is (the main process's heap, the renderer's script heap, …) and whether it
// levels off (warm-up) or keeps growing (a leak).
// Usage: VORNIC_BIN=build/release-tests/src/vornic VORNIC_WATCH_MAP=build/release-tests/tests/e2e/vornic_e2e_watch_map \
//          node --experimental-websocket bench/e2e_memory.mjs
//        (VORNIC_BENCH_BATCH=20 popups a batch, VORNIC_BENCH_BATCHES=3; VORNIC_BENCH_FORCE_GC=1 has the
//        renderer collect all its garbage through the debugging protocol before each reading, which tells
//        garbage not yet collected from memory still held)
import { readFileSync } from "node:fs";

import { CdpPage } from "../tests/e2e/harness.mjs";
import { withProgram, openAndClose, processTree, POPUP } from "./opening_lib.mjs";

const BATCH = Number(process.env.VORNIC_BENCH_BATCH ?? 20);
const BATCHES = Number(process.env.VORNIC_BENCH_BATCHES ?? 3);
const FORCE_GC = process.env.VORNIC_BENCH_FORCE_GC === "1";
const MiB = (kib) => (kib / 1024).toFixed(1);

/** Per process: its kind, sizes in KiB, and its resident KiB per mapping name. */
function reading(root) {
  const out = new Map();
  for (const pid of processTree(root)) {
    try {
      const args = readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0");
      const kind = (args.find((a) => a.startsWith("--type="))?.slice(7) ?? "main") + ` ${pid}`;
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      const field = (name) => Number(rollup.match(new RegExp(`^${name}:\\s+(\\d+)`, "m"))?.[1] ?? 0);
      const maps = new Map();
      let current = null;
      for (const line of readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
        const head = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/);
        if (head) current = head[1] || "[anonymous]";
        const rss = line.match(/^Rss:\s+(\d+)/);
        if (rss && current) maps.set(current, (maps.get(current) ?? 0) + Number(rss[1]));
      }
      out.set(kind, { rss: field("Rss"), pss: field("Pss"), anon: field("Anonymous"), maps });
    } catch {
      // gone
    }
  }
  return out;
}

function report(label, now, before) {
  const total = (key) => [...now.values()].reduce((sum, p) => sum + p[key], 0);
  console.log(`${label}: ${MiB(total("rss"))} MiB resident, ${MiB(total("pss"))} MiB proportional`);
  for (const [kind, p] of now) {
    let line = `  ${kind}: resident ${MiB(p.rss)}, proportional ${MiB(p.pss)}, anonymous ${MiB(p.anon)} MiB`;
    const was = before?.get(kind);
    if (was) {
      const grown = [...p.maps]
        .map(([name, kib]) => [name, kib - (was.maps.get(name) ?? 0)])
        .filter(([, d]) => Math.abs(d) >= 1024)
        .sort((a, b) => Math.abs(b[1]) - Math.abs(a[1]))
        .slice(0, 4);
      if (grown.length) line += `; changed: ${grown.map(([n, d]) => `${n.split("/").pop()} ${d > 0 ? "+" : ""}${MiB(d)}`).join(", ")}`;
    }
    console.log(line);
  }
}

/** A full collection in the renderer, through the debugging protocol on the prepared overlay page. */
async function collectAll(app) {
  const list = await (await fetch(`http://127.0.0.1:${app.port}/json/list`)).json();
  const target = list.find((t) => t.type === "page" && t.url.includes("overlay.html"));
  if (!target) return;
  const cdp = await CdpPage.connect(target.webSocketDebuggerUrl);
  try {
    await cdp.send("HeapProfiler.collectGarbage");
  } finally {
    cdp.close();
  }
}

async function atRest(app) {
  // Past the shell's tidy-up after a close and the engine's own idle work.
  await new Promise((resolve) => setTimeout(resolve, 4000));
  if (FORCE_GC) await collectAll(app);
  return reading(app.child.pid);
}

await withProgram("vornic-memory-", 1920, 1080, async (desktop, app, { maps }) => {
  // One popup first, so the web engine's first-use costs are not in the figures.
  await openAndClose(desktop, app, maps, POPUP);
  let last = await atRest(app);
  report("at rest", last);
  for (let batch = 1; batch <= BATCHES; batch++) {
    for (let i = 0; i < BATCH; i++) await openAndClose(desktop, app, maps, POPUP);
    const now = await atRest(app);
    report(`after ${batch * BATCH} popups`, now, last);
    last = now;
  }
});
