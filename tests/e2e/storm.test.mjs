// A copy storm from other applications while the user opens the popup and searches: every copy that
// stands alone longer than the burst window becomes exactly one clip with the copied bytes or pixels,
// and a burst keeps only its last copy.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";

import { startDesktop, makeHome, startApp, waitStarted, copyWithXclip, waitFor } from "./harness.mjs";
import { makePlan, runStorm, ClipCollector, judge, waitCaughtUp } from "./storm_lib.mjs";
import { startUserNoise } from "./storm_lib_ui.mjs";

let desktop;
before(async () => {
  desktop = await startDesktop();
});
after(async () => {
  await desktop?.stop();
});

test("fifty mixed copies, bursts among them, under popup toggling and searches", async () => {
  const home = makeHome("vornic-storm-");
  mkdirSync(home.configDir, { recursive: true });
  writeFileSync(home.settingsFile, JSON.stringify({ history: { maxItems: 5000 } }));
  const app = await startApp(desktop, home);
  try {
    await waitStarted(app);
    // Stand-alone copies 350 ms apart (well past the window even when the machine is busy); every seventh
    // copy opens a burst of three copies 15 ms apart, of which only the last may become a clip.
    const plan = makePlan({
      count: 50,
      seed: 7,
      gapMs: (i) => (i % 7 === 0 || i % 7 === 1 ? 15 : 350),
    });
    const collector = new ClipCollector(home.dataDir);
    const noise = startUserNoise(desktop, app);
    let times;
    try {
      times = await runStorm(desktop, plan);
      await waitCaughtUp(collector, plan);
    } finally {
      const { rounds } = await noise.stop();
      assert.ok(rounds >= 3, `the popup was toggled ${rounds} times`);
    }
    const result = judge(plan, times, collector);
    assert.ok(result.expected >= 30 && result.inBurst >= 5, JSON.stringify(result));
    // A copy whose data the program was given must become its clip, byte for byte; one it never asked for
    // while it was on the clipboard was starved of time (a loaded machine), which the bench counts.
    assert.deepEqual(
      { dropped: result.dropped, doubled: result.doubled, corrupted: result.corrupted, leaked: result.leaked },
      { dropped: 0, doubled: 0, corrupted: 0, leaked: 0 },
      JSON.stringify(result),
    );
    assert.ok(result.unread <= Math.floor(result.expected / 10), `too many copies never read: ${JSON.stringify(result)}`);

    // xclip as the other application, one process per copy, each left alone until it is a clip.
    for (let i = 0; i < 4; i++) {
      const text = `xclip storm ${i} ✓`;
      await copyWithXclip(desktop, text);
      await waitFor(() => {
        collector.poll();
        return [...collector.rows.values()].some((r) => r.key === `t:${text}`);
      }, { what: `"${text}" as a clip` });
    }
    assert.equal(app.child.exitCode, null, "the program is still running");
  } finally {
    await app.stop();
    home.remove();
  }
});
