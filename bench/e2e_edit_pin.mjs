// Opening an edited screenshot again and pinning a picture, timed on the real program under Xvfb the way
// the opening benchmarks time the popup and the overlay: from the key press (sent by the map watcher's
// own connection) to the window mapped by the X server.
//   - edit again: Ctrl+E on a full-screen screenshot with ten shapes and a text in the popup, to the
//     overlay on the screen with its shapes painted (the page says it is ready only after its first paint),
//     at 1920×1080 and 3840×2160;
//   - pin: Ctrl+T on the same clip to the pin on the screen; then the process tree's memory at rest
//     before and after five pins, per pin and beyond its picture's RGBA bytes.
// Usage: VORNIC_BIN=build/release-tests/src/vornic VORNIC_WATCH_MAP=build/release-tests/tests/e2e/vornic_e2e_watch_map \
//          node --experimental-websocket bench/e2e_edit_pin.mjs
import { readFileSync } from "node:fs";

import { findPage } from "../tests/e2e/harness.mjs";
import { OVERLAY, POPUP, median, preparedLoaded, processTree, withProgram } from "./opening_lib.mjs";

const OPENINGS = Number(process.env.VORNIC_BENCH_OPENINGS ?? 10);
const PINS = 5;
const fmt = (ms) => `${ms.toFixed(0)} ms`;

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

async function settle(app) {
  const deadline = Date.now() + 15000;
  let last = treeRssKiB(app.child.pid);
  for (;;) {
    await new Promise((r) => setTimeout(r, 1000));
    const now = treeRssKiB(app.child.pid);
    if (Math.abs(now - last) <= last * 0.01 || Date.now() > deadline) return now;
    last = now;
  }
}

/** A full-screen screenshot with ten counters and a text, committed; the overlay's page is closed after. */
async function screenshot(desktop, app, maps, width, height) {
  await preparedLoaded(app, OVERLAY.page);
  const t0 = await maps.press("ctrl+alt+f");
  await maps.next("mapped", OVERLAY.title, t0);
  const page = await findPage(app, `vornic-app://localhost/${OVERLAY.page}`);
  await page.waitFor(`document.querySelector(".toolbar")`);
  await desktop.x("xdotool", ["key", "n"]);
  for (let i = 0; i < 10; i++)
    await desktop.x("xdotool", ["mousemove", String(100 + i * 60), String(height / 3), "click", "1"]);
  await page.waitFor(`document.querySelector(".overlay")?.dataset.shapes === "10"`);
  await desktop.x("xdotool", ["key", "t", "mousemove", String(width / 4), String(height / 2), "click", "1"]);
  await page.waitFor(`document.activeElement?.classList.contains("text-box")`);
  await desktop.x("xdotool", ["type", "Langkah berikutnya"]);
  await desktop.x("xdotool", ["key", "Return"]);
  await page.waitFor(`document.querySelector(".overlay")?.dataset.shapes === "11"`);
  await desktop.x("xdotool", ["key", "Return"]);
  await page.waitClosed();
}

/** Opens the popup on the newest clip and presses the chord on it; the press's time. */
async function onNewestClip(app, maps, chord) {
  await preparedLoaded(app, POPUP.page);
  const t = await maps.press(POPUP.key);
  await maps.next("mapped", POPUP.title, t);
  const popup = await findPage(app, `vornic-app://localhost/${POPUP.page}`);
  await popup.waitFor(`document.querySelector(".clip[aria-selected='true']") !== null`);
  return maps.press(chord);
}

async function editAgain(desktop, app, maps) {
  const times = [];
  for (let i = 0; i < OPENINGS; i++) {
    await preparedLoaded(app, OVERLAY.page);
    const t0 = await onNewestClip(app, maps, "ctrl+e");
    const shown = await maps.next("mapped", OVERLAY.title, t0);
    times.push(shown - t0);
    await desktop.x("xdotool", ["key", "Escape"]);
    await maps.next("unmapped", OVERLAY.title, shown);
  }
  return times;
}

await withProgram("vornic-bench-edit-", 1920, 1080, async (desktop, app, { maps }) => {
  await screenshot(desktop, app, maps, 1920, 1080);
  const edits = await editAgain(desktop, app, maps);
  console.log(`Ctrl+E to the overlay with its shapes at 1920×1080: median ${fmt(median(edits))} of ${OPENINGS} (min ${fmt(Math.min(...edits))}, max ${fmt(Math.max(...edits))})`);

  const pins = [];
  const before = await settle(app);
  for (let i = 0; i < PINS; i++) {
    const t0 = await onNewestClip(app, maps, "ctrl+t");
    pins.push((await maps.next("mapped", "Vornic pin", t0)) - t0);
  }
  const after = await settle(app);
  const pixels = (1920 * 1080 * 4) / 1024;
  const perPin = (after - before) / PINS;
  console.log(`Ctrl+T to the pin on the screen: median ${fmt(median(pins))} of ${PINS} (min ${fmt(Math.min(...pins))}, max ${fmt(Math.max(...pins))})`);
  console.log(
    `process tree at rest: ${(before / 1024).toFixed(1)} MiB before, ${(after / 1024).toFixed(1)} MiB with ${PINS} pins of 1920×1080: ${(perPin / 1024).toFixed(1)} MiB a pin, ${((perPin - pixels) / 1024).toFixed(1)} MiB beyond its ${(pixels / 1024).toFixed(1)} MiB of RGBA`,
  );
});

await withProgram("vornic-bench-edit-", 3840, 2160, async (desktop, app, { maps }) => {
  await screenshot(desktop, app, maps, 3840, 2160);
  const edits = await editAgain(desktop, app, maps);
  console.log(`Ctrl+E to the overlay with its shapes at 3840×2160: median ${fmt(median(edits))} of ${OPENINGS} (min ${fmt(Math.min(...edits))}, max ${fmt(Math.max(...edits))})`);
});

