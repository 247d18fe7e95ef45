// Ending the program: the tray's quit item and the signals of a logout or a kill leave every clip in
// history.db itself, and a file-size limit makes a write fail instead of ending the program.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, copyFileSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { randomBytes } from "node:crypto";
import { tmpdir } from "node:os";
import { join } from "node:path";

import {
  startDesktop,
  makeHome,
  startApp,
  waitStarted,
  waitFor,
  waitForLog,
  openTrayMenu,
  pickTrayItem,
  readLog,
  run,
} from "./harness.mjs";
import { copyByXclip, waitForClip, dbRows, pauseBetweenCopies } from "./clips_lib.mjs";
import { encodePng } from "./storm_lib.mjs";

let desktop;
before(async () => {
  desktop = await startDesktop();
});
after(async () => {
  await desktop?.stop();
});

/** The texts of the clips that history.db alone holds: the file copied without its -wal and -shm. */
async function textsInMainFile(home) {
  const dir = mkdtempSync(join(tmpdir(), "vornic-db-"));
  try {
    const copy = join(dir, "history.db");
    copyFileSync(join(home.dataDir, "history.db"), copy);
    const out = (await run("sqlite3", ["-json", copy, "SELECT text FROM clips ORDER BY id"])).toString().trim();
    return out === "" ? [] : JSON.parse(out).map((r) => r.text);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const quits = [
  { how: "Keluar", quit: async () => { await openTrayMenu(desktop); await pickTrayItem(desktop, 7); } },
  { how: "SIGTERM", signal: "SIGTERM" },
  { how: "SIGINT", signal: "SIGINT" },
  { how: "SIGHUP", signal: "SIGHUP" },
];

test("every way of quitting ends with 0 and leaves the newest clips in history.db itself", async () => {
  for (const { how, quit, signal } of quits) {
    const home = makeHome();
    const app = await startApp(desktop, home);
    try {
      await waitStarted(app);
      const texts = [`first before ${how}`, `last before ${how}`];
      for (const text of texts) {
        await pauseBetweenCopies();
        await copyByXclip(desktop, text);
        await waitForClip(home, (r) => r.text === text, `the clip "${text}"`);
      }
      if (signal) app.child.kill(signal);
      else await quit();
      const { code, signal: endedBy } = await app.exited;
      assert.deepEqual({ code, endedBy }, { code: 0, endedBy: null }, how);
      if (signal) assert.match(readLog(home), new RegExp(`\\[INFO\\]\\[vornic_lib\\] received ${signal}, quitting$`, "m"));
      assert.deepEqual(await textsInMainFile(home), texts, how);
    } finally {
      await app.stop();
      home.remove();
    }
  }
});

test("a file-size limit fails the image write; the program goes on recording", async () => {
  const home = makeHome();
  // The program started as under `ulimit -f`: writing past 2 MiB is refused by the system (the web
  // engine's shader cache stays below it).
  const wrapper = join(home.root, "limited.sh");
  writeFileSync(wrapper, `#!/bin/sh\nexec prlimit --fsize=2097152 -- "${process.env.VORNIC_BIN}"\n`);
  chmodSync(wrapper, 0o755);
  const realBin = process.env.VORNIC_BIN;
  process.env.VORNIC_BIN = wrapper;
  const app = await startApp(desktop, home).finally(() => (process.env.VORNIC_BIN = realBin));
  try {
    await waitStarted(app);
    // Noise does not compress: the full-size PNG is about 2.6 MB.
    await copyByXclip(desktop, encodePng(800, 800, randomBytes(800 * 800 * 4)), "image/png");
    await waitForLog(home, /clipboard change not recorded: io error: File too large/);
    assert.equal(app.child.exitCode, null, "the program is still running");
    assert.equal(app.child.signalCode, null);
    assert.deepEqual(await dbRows(home, "SELECT id FROM clips WHERE kind = 'image'"), []);

    await pauseBetweenCopies();
    await copyByXclip(desktop, "after the refused image");
    await waitForClip(home, (r) => r.text === "after the refused image", "the text copied next");
  } finally {
    await app.stop();
    home.remove();
  }
});
