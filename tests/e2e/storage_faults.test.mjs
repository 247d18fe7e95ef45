// What the storage of a user's machine does to the history: another program that holds history.db's
// lock for a few seconds, and a disk that fills up under the program.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readdirSync } from "node:fs";
import { spawn } from "node:child_process";
import { join } from "node:path";
import { randomBytes } from "node:crypto";

import { startDesktop, makeHome, startApp, waitStarted, waitFor, waitForLog, readLog, run } from "./harness.mjs";
import { copyByXclip, waitForClip, dbRows, clipFiles, pauseBetweenCopies } from "./clips_lib.mjs";
import { encodePng } from "./storm_lib.mjs";

let desktop;
before(async () => {
  desktop = await startDesktop();
});
after(async () => {
  await desktop?.stop();
});

test("a copy made while another program holds the database for seconds is recorded", async () => {
  const home = makeHome();
  const app = await startApp(desktop, home);
  try {
    await waitStarted(app);
    await copyByXclip(desktop, "before the lock");
    await waitForClip(home, (r) => r.text === "before the lock", "the first text");

    // A database browser that keeps a write transaction open until the program has waited for it longer
    // than one busy wait and tries again (its log says so).
    const holder = spawn("sqlite3", [join(home.dataDir, "history.db")], { stdio: ["pipe", "pipe", "inherit"] });
    let said = "";
    holder.stdout.on("data", (d) => (said += d));
    const ended = new Promise((r) => holder.on("exit", r));
    holder.stdin.write("BEGIN EXCLUSIVE;\n.print locked\n");
    try {
      await waitFor(() => said.includes("locked"), { what: "the other program to hold the lock" });
      await pauseBetweenCopies();
      await copyByXclip(desktop, "copied while locked");
      await waitForLog(home, /\[WARN\]\[vornic_lib\] history\.db is held by another program; trying again \(2 of 3\)/);
    } finally {
      holder.stdin.end("COMMIT;\n");
    }
    await ended;
    await waitForClip(home, (r) => r.text === "copied while locked", "the text copied during the lock");
    assert.doesNotMatch(readLog(home), /not recorded/);
  } finally {
    await app.stop();
    home.remove();
  }
});

// The data folder is a small tmpfs of its own, so this needs the right to mount (root, as in the test
// container); elsewhere it is skipped.
test("an image that does not fit leaves no row, and is recorded whole once there is room", async (t) => {
  const home = makeHome();
  mkdirSync(home.dataDir, { recursive: true, mode: 0o700 });
  try {
    await run("mount", ["-t", "tmpfs", "-o", "size=256k,mode=0700", "tmpfs", home.dataDir]);
  } catch (e) {
    home.remove();
    t.skip(`a tmpfs cannot be mounted here: ${e.message.split("\n")[0]}`);
    return;
  }
  const app = await startApp(desktop, home);
  try {
    await waitStarted(app);
    await copyByXclip(desktop, "a text before the disk is full");
    await waitForClip(home, (r) => r.text === "a text before the disk is full", "the first text");

    // Noise does not compress: about 360 KB of PNG for a folder with less than 200 KB free.
    const png = encodePng(300, 300, randomBytes(300 * 300 * 4));
    await pauseBetweenCopies();
    await copyByXclip(desktop, png, "image/png");
    await waitForLog(home, /clipboard change not recorded: io error: No space left on device/);
    assert.deepEqual(await dbRows(home, "SELECT id FROM clips WHERE kind = 'image'"), []);
    assert.deepEqual(readdirSync(`${home.dataDir}/images`), []);
    assert.deepEqual(readdirSync(`${home.dataDir}/thumbs`), []);

    // Room again: the same picture copied once more is a whole clip with both files.
    await run("mount", ["-o", "remount,size=8m", home.dataDir]);
    await pauseBetweenCopies();
    await copyByXclip(desktop, "something else in between");
    await waitForClip(home, (r) => r.text === "something else in between", "the text in between");
    await pauseBetweenCopies();
    await copyByXclip(desktop, png, "image/png");
    const image = await waitForClip(home, (r) => r.kind === "image" && r.image_file !== null, "the image clip");
    assert.deepEqual(clipFiles(home, image.id), { image: true, thumb: true });
    assert.equal((await dbRows(home, "SELECT count(*) AS n FROM clips WHERE kind = 'image'"))[0].n, 1);
  } finally {
    await app.stop();
    await run("umount", ["-l", home.dataDir]).catch(() => {});
    home.remove();
  }
});
