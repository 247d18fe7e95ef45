// Copies the history leaves out, and the choice that only copies: a privacy-marked copy, a copy from
// an ignored program, a copy while paused from the tray, a text over the size limit; the item limit
// dropping the oldest unpinned clips; and with pasting on selection off, choosing a clip only puts it
// on the clipboard. The settings file is written before the program starts, as a user's earlier
// choices would have left it. Here xclip is the ignored program; the Tk editor copies everything else.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { chmodSync, copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { waitFor, openTrayMenu, pickTrayItem } from "./harness.mjs";
import {
  startProgram,
  stopProgram,
  startEditor,
  clipRows,
  waitForClip,
  dbExec,
  clipboardBytes,
  chooseBySearch,
  pauseBetweenCopies,
  copyByXclip,
} from "./clips_lib.mjs";

const MAX_TEXT = 1024;
const MAX_ITEMS = 50;

const SETTINGS = {
  // The ignore list names the program in other letter cases than its executable ("xclip") has.
  history: { maxItems: MAX_ITEMS, maxTextBytes: MAX_TEXT, pasteOnSelect: false, ignoredApps: ["XClip"] },
};
let desktop;
let home;
let app;
let editor;
before(async () => {
  ({ desktop, home, app } = await startProgram({ settings: SETTINGS }));
  editor = await startEditor(desktop, "Editor filter");
});
after(async () => {
  await editor?.stop();
  await stopProgram({ desktop, home, app });
});

/** Copies a text from the editor as its own change and waits for it to be recorded. */
async function copyRecorded(text, extras = {}) {
  await pauseBetweenCopies();
  await editor.own(text, extras);
  return waitForClip(home, (r) => r.text === text, `the clip "${text.slice(0, 40)}"`);
}

/**
 * Makes a copy that must not be recorded, then, as a separate change, a copy that must be; once the
 * second is in the history the first has been dealt with, and it must not be there.
 */
async function assertNotRecorded(copy, text, what) {
  await pauseBetweenCopies();
  await copy();
  const marker = await copyRecorded(`penanda setelah ${what} ${Date.now()}`);
  const rows = await clipRows(home);
  assert.equal(rows[0].id, marker.id);
  assert.ok(!rows.some((r) => r.text === text), `${what}: the copy was recorded`);
}

test("copies from the editor are recorded under its program name; ones marked private are not", async () => {
  const plain = await copyRecorded(`catatan biasa ${Date.now()}`);
  assert.match(plain.source_app ?? "", /^wish/);
  for (const [extras, recorded] of [
    [{ "x-kde-passwordManagerHint": "secret" }, false],
    [{ ExcludeClipboardContentFromMonitorProcessing: "1" }, false],
    [{ "CanIncludeInClipboardHistory/INTEGER": "0" }, false],
    [{ "CanIncludeInClipboardHistory/INTEGER": "1" }, true],
  ]) {
    const what = JSON.stringify(extras);
    const text = `kata sandi ${what} ${Date.now()}`;
    if (recorded) await copyRecorded(text, extras);
    else await assertNotRecorded(() => editor.own(text, extras), text, what);
  }
});

test("a copy from a program in the ignore list is not recorded", async () => {
  const text = `dari xclip ${Date.now()}`;
  await assertNotRecorded(() => copyByXclip(desktop, text), text, "ignored xclip");
});

test("a program whose executable carries its version is ignored under its plain name", async () => {
  // xclip installed as xclip-2.13, as some programs name their executables (gimp-2.10).
  const dir = mkdtempSync(join(tmpdir(), "vornic-versioned-"));
  const versioned = join(dir, "xclip-2.13");
  copyFileSync("/usr/bin/xclip", versioned);
  chmodSync(versioned, 0o755);
  const text = `dari xclip-2.13 ${Date.now()}`;
  try {
    await assertNotRecorded(
      async () => {
        const child = spawn(versioned, ["-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", "-i"], {
          env: desktop.env,
          stdio: ["pipe", "ignore", "ignore"],
        });
        child.stdin.end(text);
        desktop.processes.push({ child, exited: new Promise((r) => child.on("exit", r)), name: "xclip-2.13" });
        await waitFor(async () => (await clipboardBytes(desktop)).toString() === text, {
          what: "xclip-2.13 to own the clipboard",
        });
      },
      text,
      "ignored xclip-2.13",
    );
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test("while paused from the tray nothing is recorded; resuming records again", async () => {
  await openTrayMenu(desktop);
  await pickTrayItem(desktop, 4); // Jeda rekam clipboard
  const text = `saat jeda ${Date.now()}`;
  await pauseBetweenCopies();
  await editor.own(text);
  // The change is over before recording resumes, as when the user copies and only later unpauses.
  await pauseBetweenCopies();
  await openTrayMenu(desktop);
  await pickTrayItem(desktop, 4);
  const after = await copyRecorded(`setelah jeda ${Date.now()}`);
  const rows = await clipRows(home);
  assert.equal(rows[0].id, after.id);
  assert.ok(!rows.some((r) => r.text === text), "a copy made while paused was recorded");
});

test("a text over the size limit is not recorded; one of exactly the limit is", async () => {
  const over = "x".repeat(MAX_TEXT - 5) + `ü${"y".repeat(4)}`; // 1025 bytes in UTF-8
  assert.equal(Buffer.byteLength(over), MAX_TEXT + 1);
  await pauseBetweenCopies();
  await editor.own(over);
  await waitFor(() => app.output().includes(`text clip of ${MAX_TEXT + 1} bytes exceeds limit, skipped`), {
    what: "the size-limit line",
  });
  const exact = "z".repeat(MAX_TEXT - 2) + "é"; // 1024 bytes
  const row = await copyRecorded(exact);
  assert.equal(row.byte_size, MAX_TEXT);
  assert.ok(!(await clipRows(home)).some((r) => r.text === over));
});

test("a new clip beyond the item limit drops the least recently used unpinned clips, never a pinned one", async () => {
  // Older clips another session left behind: 50 unpinned and one pinned, all older than today's.
  await dbExec(
    home,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${MAX_ITEMS})
     INSERT INTO clips (kind, text, byte_size, hash, source_app, pinned, created_at, last_used_at)
     SELECT 'text', 'lama ' || i, length('lama ' || i), randomblob(32), 'gedit', 0, 1000 + i, 1000 + i FROM n;
     INSERT INTO clips (kind, text, byte_size, hash, pinned, created_at, last_used_at)
     VALUES ('text', 'tertua tapi di-pin', 18, randomblob(32), 1, 1, 1);`,
  );
  const before = await clipRows(home);
  assert.ok(before.filter((r) => !r.pinned).length > MAX_ITEMS);

  const fresh = await copyRecorded(`yang terbaru ${Date.now()}`);
  const after = await clipRows(home);
  const unpinned = (rows) => rows.filter((r) => r.pinned === 0);
  // The limit's worth of the most recent unpinned clips remain, the new one first; the pinned stay.
  const expected = [fresh, ...unpinned(before)].slice(0, MAX_ITEMS).map((r) => r.id);
  assert.deepEqual(
    unpinned(after).map((r) => r.id),
    expected,
  );
  assert.deepEqual(
    after.filter((r) => r.pinned === 1).map((r) => r.text),
    before.filter((r) => r.pinned === 1).map((r) => r.text),
  );
  assert.ok(after.some((r) => r.text === "tertua tapi di-pin"));
  assert.ok(!after.some((r) => r.text === "lama 1"), "the oldest unpinned clip is gone");
});

test("with pasting on selection off, Enter only puts the clip on the clipboard", async () => {
  const wanted = await copyRecorded(`hanya disalin ${Date.now()}`);
  await copyRecorded(`lebih baru ${Date.now()}`);
  await editor.setText("awal akhir", "1.5");
  await editor.activate();
  await chooseBySearch(app, desktop, "hanya disalin", wanted.id);
  await waitFor(async () => (await clipboardBytes(desktop)).toString() === wanted.text, {
    what: "the clip on the clipboard",
  });
  const top = (await clipRows(home)).filter((r) => r.pinned === 0).slice(0, 3);
  assert.equal(top[0].id, wanted.id, `the chosen clip is the most recent unpinned one: ${JSON.stringify(top)}`);

  // Typing into the editor afterwards lands alone at its caret: nothing was pasted before it.
  await editor.activate();
  await desktop.x("xdotool", ["type", "--delay", "30", "Q"]);
  await waitFor(async () => (await editor.text()).includes("Q"), { what: "the typed letter" });
  assert.equal(await editor.text(), "awal Qakhir");
});
