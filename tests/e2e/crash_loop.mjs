#!/usr/bin/env node
// The crash consistency loop: rounds of SIGKILL at a random moment during a copy storm, image-heavy capture
// commits and settings updates, each followed by a check of what the program left and a fresh start.
//   node --experimental-websocket tests/e2e/crash_loop.mjs [rounds=200] [--seed n]
// After every round: PRAGMA integrity_check is "ok" (before and after the restart), settings.json is one whole
// document holding a value that was written, the next start succeeds, and after it every image row has both
// files and no file in "images" or "thumbs" is without a row. Exits 1 on the first broken round.
import { mkdirSync, writeFileSync } from "node:fs";

import { startDesktop, makeHome } from "./harness.mjs";
import { workloadUntilKilled, inspectData, readSettingsWhole, startChecked } from "./crash_lib.mjs";

const rounds = +(process.argv.slice(2).find((a) => /^\d+$/.test(a)) ?? 200);
const seedArg = process.argv.indexOf("--seed");
const seed0 = seedArg > 0 ? +process.argv[seedArg + 1] : 1;

const totals = {
  rounds: 0, copies: 0, commits: 0, commitsOk: 0, settingsWrites: 0,
  integrityBefore: 0, integrityAfter: 0, settingsWhole: 0, starts: 0,
  orphansLeft: 0, rowsUnfinished: 0, roundsWithLeftovers: 0, sweepLines: 0,
  missingAfter: 0, orphansAfter: 0, clipsAtEnd: 0,
};
const failures = [];
const started = Date.now();

const desktop = await startDesktop();
const home = makeHome("vornic-crash-");
mkdirSync(home.configDir, { recursive: true });
writeFileSync(home.settingsFile, JSON.stringify({ history: { maxItems: 5000 } }, null, 2));
let allowedMaxItems = new Set([5000]);
let app;
try {
  app = await startChecked(desktop, home);
  totals.starts++;
  for (let round = 1; round <= rounds; round++) {
    const w = await workloadUntilKilled(desktop, app, { seed: seed0 * 100003 + round });
    totals.rounds++;
    totals.copies += w.copies;
    totals.commits += w.commits;
    totals.commitsOk += w.commitsOk;
    totals.settingsWrites += w.settingsWrites;
    const problems = [];

    try {
      const s = readSettingsWhole(home);
      for (const v of w.maxItemsSent) allowedMaxItems.add(Math.max(50, Math.min(5000, v)));
      if (!allowedMaxItems.has(s.history?.maxItems)) problems.push(`settings.json holds maxItems ${s.history?.maxItems}, never written`);
      else totals.settingsWhole++;
      allowedMaxItems = new Set([s.history.maxItems]);
    } catch (e) {
      problems.push(`settings.json is not one whole document: ${e.message}`);
    }

    const before = inspectData(home);
    if (before.integrity === "ok") totals.integrityBefore++;
    else problems.push(`integrity before restart: ${before.integrity}`);
    totals.orphansLeft += before.orphans;
    if (before.orphans || before.missing) totals.roundsWithLeftovers++;

    try {
      app = await startChecked(desktop, home);
      totals.starts++;
    } catch (e) {
      problems.push(`restart failed: ${e.message.slice(0, 400)}`);
    }
    const sweep = app.output().split("\n").filter((l) => l.includes("unfinished image clips"));
    totals.sweepLines += sweep.length;
    const m = sweep[0]?.match(/removed (\d+) unfinished image clips and (\d+) orphaned/);
    if (m) totals.rowsUnfinished += +m[1];
    if (sweep.length > 1) problems.push(`the sweep was logged ${sweep.length} times in one start`);
    if ((before.orphans || before.missing) && sweep.length !== 1) problems.push("leftovers were found but no sweep line was logged");
    if (app.output().includes("settings.json is invalid")) problems.push("the program found settings.json invalid");

    const after = inspectData(home);
    if (after.integrity === "ok") totals.integrityAfter++;
    else problems.push(`integrity after restart: ${after.integrity}`);
    totals.missingAfter += after.missing;
    totals.orphansAfter += after.orphans;
    if (after.missing) problems.push(`${after.missing} image files of rows are missing after the restart`);
    if (after.orphans) problems.push(`${after.orphans} files without a row after the restart`);
    totals.clipsAtEnd = after.rows;

    const line = `round ${round}: killed at ${w.killAt} ms; copies ${w.copies}, commits ${w.commitsOk}/${w.commits}, settings writes ${w.settingsWrites}; ` +
      `left ${before.orphans} orphan files, ${before.missing} missing; after restart ${after.rows} rows (${after.imageRows} images)`;
    console.error(line);
    if (problems.length) {
      failures.push({ round, problems });
      console.error(`  BROKEN: ${problems.join("; ")}`);
      break;
    }
  }
} finally {
  await app?.stop();
  await desktop.stop();
  if (!failures.length) home.remove();
  else console.error(`the home of the broken round is kept: ${home.root}`);
}

const row = (cells) => `| ${cells.join(" | ")} |`;
console.log(`\nCrash loop (${new Date().toISOString()}, ${Math.round((Date.now() - started) / 1000)} s, seed ${seed0})\n`);
console.log(row(["rounds", "copies", "capture commits (ok / started)", "settings writes", "integrity ok before / after restart",
  "settings.json whole", "starts ok", "orphan files left by kills", "unfinished rows swept", "sweep lines", "missing / orphan files after restart"]));
console.log(row(Array(11).fill("---")));
console.log(row([totals.rounds, totals.copies, `${totals.commitsOk} / ${totals.commits}`, totals.settingsWrites,
  `${totals.integrityBefore} / ${totals.integrityAfter}`, totals.settingsWhole, `${totals.starts} / ${totals.rounds + 1}`,
  totals.orphansLeft, totals.rowsUnfinished, totals.sweepLines, `${totals.missingAfter} / ${totals.orphansAfter}`]));
if (failures.length) {
  console.log(`\nBROKEN: ${JSON.stringify(failures)}`);
  process.exit(1);
}
