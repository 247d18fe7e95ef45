// Where the time of an opening goes, in ms after the shortcut press: for the popup its first paint and
// the window on screen; for the overlay the page's own steps (frame info answered, frame decoded, fonts,
// first render, canvas painted) and the window on screen.
// Usage: VORNIC_BIN=build/release-tests/src/vornic VORNIC_WATCH_MAP=build/release-tests/tests/e2e/vornic_e2e_watch_map \
//          node --experimental-websocket bench/e2e_profile.mjs        (VORNIC_PROFILE_4K=1: also at 3840×2160)
import { findPage } from "../tests/e2e/harness.mjs";
import { OVERLAY, POPUP, openAndClose, withProgram } from "./opening_lib.mjs";

const RUNS = Number(process.env.VORNIC_PROFILE_RUNS ?? 5);

// Paint entries and the page's own marks ("vornic:…"), as absolute times.
const STEPS = `(() => {
  const o = performance.timeOrigin;
  return [...performance.getEntriesByType("paint"), ...performance.getEntriesByType("mark")].map((e) => ({
    name: e.name.replace(/^vornic:/, ""),
    at: Math.round(o + e.startTime),
  }));
})()`;

async function profileOpening(desktop, app, maps, what) {
  const { t0, shown, seen: steps } = await openAndClose(desktop, app, maps, what, async () => {
    const cdp = await findPage(app, what.page);
    try {
      return await cdp.evaluate(STEPS);
    } finally {
      cdp.close();
    }
  });
  const parts = steps.sort((a, b) => a.at - b.at).map((s) => `${s.name} ${s.at - t0}`);
  console.log(`${what.page}: ${parts.join(", ")}, on screen ${shown - t0}`);
}

await withProgram("vornic-profile-", 1920, 1080, async (desktop, app, { maps }) => {
  for (let i = 0; i < RUNS; i++) await profileOpening(desktop, app, maps, POPUP);
  for (let i = 0; i < RUNS; i++)
    await profileOpening(desktop, app, maps, OVERLAY);
});
if (process.env.VORNIC_PROFILE_4K)
  await withProgram("vornic-profile-", 3840, 2160, async (desktop, app, { maps }) => {
    for (let i = 0; i < RUNS; i++)
      await profileOpening(desktop, app, maps, OVERLAY);
  });
