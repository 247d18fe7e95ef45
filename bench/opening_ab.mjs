// Two builds of the program against each other on the overlay's (or the popup's) opening, in one run: rounds alternate
// the builds (each on a fresh desktop), so a machine that gets busier or quieter weighs on both alike.
// Usage: VORNIC_AB_A=path/to/vornic VORNIC_AB_B=path/to/other/vornic \
//          VORNIC_WATCH_MAP=build/release-tests/tests/e2e/vornic_e2e_watch_map \
//          node --experimental-websocket bench/opening_ab.mjs
//        (VORNIC_AB_ROUNDS=3, VORNIC_AB_OPENINGS=8, VORNIC_AB_WINDOW=overlay or popup)
import { OVERLAY, POPUP, median, openAndClose, withProgram } from "./opening_lib.mjs";

const ROUNDS = Number(process.env.VORNIC_AB_ROUNDS ?? 3);
const OPENINGS = Number(process.env.VORNIC_AB_OPENINGS ?? 8);
const WINDOW = process.env.VORNIC_AB_WINDOW === "popup" ? POPUP : OVERLAY;
const builds = { A: process.env.VORNIC_AB_A, B: process.env.VORNIC_AB_B };
if (!builds.A || !builds.B) throw new Error("VORNIC_AB_A and VORNIC_AB_B must name the two program builds");

const all = { A: [], B: [] };
for (let round = 0; round < ROUNDS; round++) {
  // A first in even rounds, B first in odd ones.
  for (const name of round % 2 ? ["B", "A"] : ["A", "B"]) {
    process.env.VORNIC_BIN = builds[name];
    await withProgram("vornic-ab-", 1920, 1080, async (desktop, app, { maps }) => {
      const times = [];
      // One opening first, untimed: the first window a program shows sets up its compositor.
      for (let i = -1; i < OPENINGS; i++) {
        const { t0, shown } = await openAndClose(desktop, app, maps, WINDOW);
        if (i >= 0) times.push(shown - t0);
      }
      all[name].push(...times);
      console.log(`round ${round + 1} ${name}: median ${median(times)} ms [${times.join(" ")}]`);
    });
  }
}
for (const name of ["A", "B"])
  console.log(
    `${name} (${builds[name]}): ${WINDOW.title} on screen at 1920×1080, median ${median(all[name])} ms of ${all[name].length}`,
  );
