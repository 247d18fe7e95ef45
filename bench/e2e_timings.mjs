// Timings of the real program under Xvfb, measured the way a user would notice them:
//   start to tray icon; shortcut to popup on screen (median of 20); shortcut to overlay on screen at
//   1920×1080 and 3840×2160; memory of the whole process tree at rest before and after 20 popups, and
//   after 20 more (the pages' shared renderer grows while it warms up, then levels off: a leak would not).
// Usage: VORNIC_BIN=build/release-tests/src/vornic VORNIC_WATCH_MAP=build/release-tests/tests/e2e/vornic_e2e_watch_map \
//          node --experimental-websocket bench/e2e_timings.mjs
// "On screen" is the moment the X server maps the window (an X client listening for it), counted from the
// moment that client sent the key press. Each opening starts once the program has its next page
// prepared, as it has a moment after the previous opening.
import { readFileSync } from "node:fs";

import { OVERLAY, POPUP, median, openAndClose, processTree, withProgram } from "./opening_lib.mjs";

const POPUPS = Number(process.env.VORNIC_BENCH_POPUPS ?? 20);
const OVERLAYS = Number(process.env.VORNIC_BENCH_OVERLAYS ?? 10);

const fmt = (ms) => `${ms.toFixed(0)} ms`;

/** Resident memory of a process and all its descendants (the web engine's helper processes), in KiB. */
function treeRssKiB(root) {
  let total = 0;
  for (const pid of processTree(root)) {
    try {
      const m = readFileSync(`/proc/${pid}/status`, "utf8").match(/VmRSS:\s+(\d+)/);
      if (m) total += Number(m[1]);
    } catch {
      // gone
    }
  }
  return total;
}

async function settle(app, ms = 3000) {
  // Memory at rest: wait until two readings a second apart agree within 1 %, or the deadline.
  const deadline = Date.now() + ms * 5;
  let last = treeRssKiB(app.child.pid);
  for (;;) {
    await new Promise((r) => setTimeout(r, 1000));
    const now = treeRssKiB(app.child.pid);
    if (Math.abs(now - last) <= last * 0.01 || Date.now() > deadline) return now;
    last = now;
  }
}

async function timeOpening(desktop, app, maps, what) {
  const { t0, shown } = await openAndClose(desktop, app, maps, what);
  return shown - t0;
}

await withProgram("vornic-bench-", 1920, 1080, async (desktop, app, { startup, maps }) => {
  console.log(`start to tray icon: ${fmt(startup)}`);
  // One popup first, so the web engine's first-use costs are not in the figures.
  await timeOpening(desktop, app, maps, POPUP);
  const before = await settle(app);
  const popups = [];
  for (let i = 0; i < POPUPS; i++) popups.push(await timeOpening(desktop, app, maps, POPUP));
  const after = await settle(app);
  console.log(`shortcut to popup on screen: median ${fmt(median(popups))} of ${POPUPS} (min ${fmt(Math.min(...popups))}, max ${fmt(Math.max(...popups))})`);
  console.log(`process tree at rest: ${(before / 1024).toFixed(1)} MiB before, ${(after / 1024).toFixed(1)} MiB after ${POPUPS} popups (${((after - before) / 1024).toFixed(1)} MiB)`);
  for (let i = 0; i < POPUPS; i++) await timeOpening(desktop, app, maps, POPUP);
  const later = await settle(app);
  console.log(`process tree at rest after ${POPUPS} more popups: ${(later / 1024).toFixed(1)} MiB (${((later - after) / 1024).toFixed(1)} MiB)`);
  const overlays = [];
  for (let i = 0; i < OVERLAYS; i++) overlays.push(await timeOpening(desktop, app, maps, OVERLAY));
  console.log(`shortcut to overlay on screen at 1920×1080: median ${fmt(median(overlays))} of ${OVERLAYS}`);
});

await withProgram("vornic-bench-", 3840, 2160, async (desktop, app, { maps }) => {
  const overlays = [];
  for (let i = 0; i < OVERLAYS; i++) overlays.push(await timeOpening(desktop, app, maps, OVERLAY));
  console.log(`shortcut to overlay on screen at 3840×2160: median ${fmt(median(overlays))} of ${OVERLAYS}`);
});
