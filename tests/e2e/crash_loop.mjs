#!/usr/bin/env node
// The crash consistency loop: rounds of SIGKILL during a copy storm, image-heavy capture commits and settings
// updates, each followed by a check of what the program left and a fresh start. Odd rounds kill at a random
// moment; even rounds measure one capture commit and kill inside the next at a random point of that time.
//   node --experimental-websocket tests/e2e/crash_loop.mjs [rounds=200] [--seed n] [--minutes m]
// After every round: PRAGMA integrity_check is "ok" (before and after the restart), settings.json is one whole
// document holding a value that was written, the next start succeeds, and after it every image row has both
// files and no file in "images" or "thumbs" is without a row. Exits 1 on the first broken round.
import { mkdirSync, writeFileSync } from "node:fs";

import { startDesktop, makeHome } from "./harness.mjs";
import { workloadUntilKilled, inspectData, readSettingsWhole, startChecked } from "./crash_lib.mjs";

const rounds = +(process.argv.slice(2).find((a) => /^\d+$/.test(a)) ?? 200);
const seedArg = process.argv.indexOf("--seed");
const seed0 = seedArg > 0 ? +process.argv[seedArg + 1] : 1;
// --minutes m: no round starts after m minutes, so a long run ends with its tables at a known time.
const minutesArg = process.argv.indexOf("--minutes");
const stopBy = minutesArg > 0 ? Date.now() + +process.argv[minutesArg + 1] * 60000 : Infinity;

const totals = {
  rounds: 0, copies: 0, commits: 0, commitsOk: 0, settingsWrites: 0,
  integrityBefore: 0, integrityAfter: 0, settingsWhole: 0, starts: 0,
  orphansLeft: 0, rowsUnfinished: 0, roundsWithLeftovers: 0, sweepLines: 0,
  missingAfter: 0, orphansAfter: 0, clipsAtEnd: 0,
  aimed: 0, inside: 0, insideUnfinished: 0, after: 0, before: 0, unaimed: 0, measured: [],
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
  for (let round = 1; round <= rounds && Date.now() < stopBy; round++) {
    const kind = round % 2 === 0 ? "commit" : "random";
    const w = await workloadUntilKilled(desktop, app, { seed: seed0 * 100003 + round, kind });
    totals.rounds++;
    totals.copies += w.copies;
    totals.commits += w.commits;
    totals.commitsOk += w.commitsOk;
    totals.settingsWrites += w.settingsWrites;
    if (kind === "commit" && !w.aimed) totals.unaimed++;
    if (w.aimed) {
      totals.aimed++;
      totals[w.aimed.where]++;
      if (w.aimed.outcome === "unfinished") totals.insideUnfinished++;
      totals.measured.push(w.aimed.measured);
    }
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

    const aim = w.aimed ? `, ${w.aimed.delay} ms into a commit measured at ${w.aimed.measured} ms (${w.aimed.where}, row ${w.aimed.outcome})` :
      kind === "commit" ? ", no commit to aim at" : "";
    const line = `round ${round} (${kind}): killed at ${w.killAt} ms${aim}; copies ${w.copies}, commits ${w.commitsOk}/${w.commits}, settings writes ${w.settingsWrites}; ` +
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
const sorted = [...totals.measured].sort((a, b) => a - b);
const pct = (q) => (sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : "–");
console.log("\nKills aimed at capture commits (measured: the commit just before, from its overlay going away to its thumbnail on disk)\n");
console.log(row(["commit rounds", "kills aimed", "inside a commit", "of these with its row unfinished", "after it ended", "before the program took it",
  "no overlay in time", "measured commit p50 / max ms"]));
console.log(row(Array(8).fill("---")));
console.log(row([Math.floor(totals.rounds / 2), totals.aimed, totals.inside, totals.insideUnfinished, totals.after, totals.before,
  totals.unaimed, `${pct(0.5)} / ${sorted.length ? sorted[sorted.length - 1] : "–"}`]));
if (failures.length) console.log(`\nBROKEN: ${JSON.stringify(failures)}`);
// Tasks of the last round may still wait on their deadlines for a program that is gone.
process.exit(failures.length ? 1 : 0);
