#!/usr/bin/env node
// The popup's and the overlay's openings while the recognition worker reads a queue of screenshots,
// against the same openings while it has nothing to read, in one run:
//   VORNIC_BIN=build/release-tests/src/vornic VORNIC_WATCH_MAP=build/release-tests/tests/e2e/vornic_e2e_watch_map \
//     taskset -c 2,3 node --experimental-websocket bench/recognition/openings_busy.mjs DIR [ROUNDS] [N]
//   (VORNIC_COMPARE_OTHER=path/to/other/vornic: a second build in the same run; VORNIC_BENCH_IDLE_OPENINGS)
// DIR holds PNG screenshots, ROUNDS × N different ones (bench/recognition/recall.mjs --per 10 leaves 138).
// Each round, on one desktop and one history: the program starts with text recognition off, N
// screenshots are copied with xclip (they wait to be read) and the popup and the overlay are opened in
// turn while nothing is read ("idle"); then the program starts again with recognition on, its worker
// takes up the N waiting screenshots, and the openings are timed while it reads them ("reading"; an
// opening counts only when screenshots were still waiting after it). Rounds alternate the two, so a
// machine that gets busier or quieter weighs on both alike.
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import {
  copyWithXclip,
  makeHome,
  run,
  startApp,
  startDesktop,
  trayIcon,
  waitFor,
  waitStarted,
} from "../../tests/e2e/harness.mjs";
import {
  OVERLAY,
  POPUP,
  median,
  openAndClose,
  watchMaps,
} from "../opening_lib.mjs";

const [dir, roundsArg = "2", countArg = "50"] = process.argv.slice(2);
if (!dir) throw new Error("usage: openings_busy.mjs DIR [ROUNDS] [N]");
const ROUNDS = Number(roundsArg);
const N = Number(countArg);
const IDLE_OPENINGS = Number(process.env.VORNIC_BENCH_IDLE_OPENINGS ?? 12);
const files = readdirSync(dir)
  .filter((f) => f.endsWith(".png"))
  .sort()
  .map((f) => join(dir, f));
if (files.length < ROUNDS * N)
  throw new Error(`DIR holds ${files.length} PNGs; ${ROUNDS * N} are needed`);

// With VORNIC_COMPARE_OTHER, a second build takes its turn after the first in every round (first in the
// odd rounds), each with a history of its own, so the two are compared in one run.
const builds = [
  process.env.VORNIC_BIN,
  process.env.VORNIC_COMPARE_OTHER,
].filter(Boolean);
const desktop = await startDesktop({ width: 1920, height: 1080 });
const maps = watchMaps(desktop);
const of = builds.map(() => ({
  home: makeHome("vornic-bench-openings-busy-"),
  times: {
    idle: { popup: [], overlay: [] },
    reading: { popup: [], overlay: [] },
  },
  stuck: { idle: 0, reading: 0 },
}));
let home = of[0].home;
const count = async (where) => {
  const out = (
    await run("sqlite3", [
      "-json",
      "-cmd",
      ".timeout 3000",
      join(home.dataDir, "history.db"),
      `SELECT count(*) AS n FROM clips WHERE ${where}`,
    ])
  )
    .toString()
    .trim();
  return out ? JSON.parse(out)[0].n : 0;
};
const waiting = () => count("recognition = 0");

// An opening whose window does not go away on Escape (pressed twice, 3 s apart) has happened under this
// load about once in a hundred or two, with recognition or without: the program is then started again
// and the phase goes on where it was; the report says how often.
let stuck = of[0].stuck;
class Stuck extends Error {}

/**
 * Runs step(app) with the program started with recognition on or off until it returns true; a stuck
 * window ends that program and the next one takes the step up again.
 */
async function phase(name, recognizeText, step) {
  for (;;) {
    mkdirSync(home.configDir, { recursive: true });
    writeFileSync(
      home.settingsFile,
      JSON.stringify({ history: { recognizeText } }),
    );
    const app = await startApp(desktop, home);
    try {
      await waitStarted(app, 60000);
      await waitFor(() => trayIcon(desktop), {
        interval: 5,
        timeout: 60000,
        what: "the tray icon",
      });
      await desktop.x("xdotool", ["mousemove", "400", "300"]);
      const timed = async (w) => {
        try {
          const { t0, shown } = await openAndClose(desktop, app, maps, w);
          return shown - t0;
        } catch (e) {
          stuck[name] += 1;
          console.log(`${name}: ${e.message}; the program is started again`);
          throw new Stuck();
        }
      };
      // One opening of each first, untimed: the first window a program shows sets up its compositor.
      for (const w of [POPUP, OVERLAY]) await timed(w);
      while (!(await step(timed))) {
        // the step is taken again
      }
      return;
    } catch (e) {
      if (!(e instanceof Stuck)) throw e;
    } finally {
      await app.stop();
    }
  }
}

try {
  await maps.ready();
  for (let round = 0; round < ROUNDS; round++)
    for (const which of round % 2
      ? [...builds.keys()].reverse()
      : builds.keys()) {
      process.env.VORNIC_BIN = builds[which];
      ({ home, stuck } = of[which]);
      const times = of[which].times;
      const label = builds.length > 1 ? ` ${builds[which]}` : "";
      // Each copy once the one before is recorded: the program takes the clipboard's latest content.
      const copies = files.slice(round * N, (round + 1) * N);
      await phase("idle", false, async (timed) => {
        if (copies.length) {
          const file = copies.shift();
          const before = await count("kind = 'image'");
          await copyWithXclip(desktop, readFileSync(file), "image/png");
          await waitFor(async () => (await count("kind = 'image'")) > before, {
            interval: 50,
            timeout: 20000,
            what: `${file} recorded`,
          });
          return false;
        }
        if (times.idle.popup.length < (round + 1) * IDLE_OPENINGS) {
          times.idle.popup.push(await timed(POPUP));
          times.idle.overlay.push(await timed(OVERLAY));
          return false;
        }
        console.log(
          `round ${round + 1}${label} idle: ${await waiting()} screenshots waiting, unread`,
        );
        return true;
      });
      const t0 = performance.now();
      let counted = 0;
      await phase("reading", true, async (timed) => {
        if ((await waiting()) === 0) return true;
        for (const [name, w] of [
          ["popup", POPUP],
          ["overlay", OVERLAY],
        ]) {
          const ms = await timed(w);
          // It counts only when the worker was still reading after it.
          if ((await waiting()) > 0) {
            times.reading[name].push(ms);
            counted += 1;
          }
        }
        return false;
      });
      console.log(
        `round ${round + 1}${label} reading: ${N} screenshots read within ${((performance.now() - t0) / 1000).toFixed(1)} s ` +
          `of the program's start; ${counted} openings while they were read`,
      );
    }
  of.forEach(({ times, stuck }, which) => {
    if (builds.length > 1) console.log(builds[which]);
    console.log(
      `windows left open after Escape: ${stuck.idle} while idle, ${stuck.reading} while reading`,
    );
    for (const name of ["popup", "overlay"]) {
      const idle = times.idle[name];
      const reading = times.reading[name];
      console.log(
        `${name}: idle median ${median(idle).toFixed(0)} ms of ${idle.length}, while reading median ` +
          `${median(reading).toFixed(0)} ms of ${reading.length} (${((100 * median(reading)) / median(idle) - 100).toFixed(1)} %)` +
          `\n  idle [${idle.map((x) => x.toFixed(0)).join(" ")}]\n  reading [${reading.map((x) => x.toFixed(0)).join(" ")}]`,
      );
    }
  });
} finally {
  maps.stop();
  await desktop.stop();
  for (const { home } of of) home.remove();
}
