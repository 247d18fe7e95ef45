// Looking after the history: pinning, unpinning and deleting from the popup's keyboard, an open popup
// that picks up a copy made meanwhile, and the tray's clear that keeps the pinned clips and their files.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

import { waitFor, openTrayMenu, pickTrayItem } from "./harness.mjs";
import {
  startProgram,
  stopProgram,
  clipRows,
  waitForClip,
  clipFiles,
  openPopup,
  closePopup,
  waitRows,
  pauseBetweenCopies,
  selectRow,
  copyByXclip,
} from "./clips_lib.mjs";

const png = (name) => readFileSync(fileURLToPath(new URL(`../../assets/icons/${name}`, import.meta.url)));

let desktop;
let home;
let app;
before(async () => ({ desktop, home, app } = await startProgram()));
after(() => stopProgram({ desktop, home, app }));

/** Copies a text with xclip as its own change and returns its row once it is recorded. */
async function copyText(text) {
  await pauseBetweenCopies();
  await copyByXclip(desktop, text);
  return waitForClip(home, (r) => r.text === text, `the clip "${text}"`);
}

const ids = (rows) => rows.map((r) => r.id);

test("Ctrl+P pins and unpins, Delete deletes, and an open popup shows a copy made meanwhile", async () => {
  const a = await copyText("satu: alamat kantor");
  const b = await copyText("dua: kode promo");
  const c = await copyText("tiga: nomor rekening");

  const { page } = await openPopup(app, desktop);
  await waitRows(page, `rows.length === 3`);
  // Down twice to the oldest clip, then pin it: it moves to the top, stays selected, shows PIN.
  await desktop.x("xdotool", ["key", "--delay", "40", "Down", "Down"]);
  await waitRows(page, `rows[2].selected`);
  await desktop.x("xdotool", ["key", "ctrl+p"]);
  const pinnedRows = await waitRows(page, `rows[0].id === ${a.id} && rows[0].pinned && rows[0].selected`);
  assert.deepEqual(ids(pinnedRows), [a.id, c.id, b.id]);
  assert.equal((await clipRows(home)).find((r) => r.id === a.id).pinned, 1);
  assert.deepEqual(ids(await clipRows(home)), [a.id, c.id, b.id]);

  // Delete removes the selected clip (the pinned one is selected: move to "dua" first).
  await desktop.x("xdotool", ["key", "--delay", "40", "Down", "Down"]);
  await waitRows(page, `rows[2].selected && rows[2].id === ${b.id}`);
  await desktop.x("xdotool", ["key", "Delete"]);
  const afterDelete = await waitRows(page, `rows.length === 2`);
  assert.deepEqual(ids(afterDelete), [a.id, c.id]);
  assert.deepEqual(ids(await clipRows(home)), [a.id, c.id]);

  // A copy in another program while the popup is open appears in it, after the pinned clip.
  // xclip takes no focus, so the popup stays open.
  const d = `empat: disalin saat popup terbuka ${Date.now()}`;
  await copyByXclip(desktop, d);
  const dRow = await waitForClip(home, (r) => r.text === d, "the clip copied meanwhile");
  const reloaded = await waitRows(page, `rows.length === 3`);
  assert.deepEqual(ids(reloaded), [a.id, dRow.id, c.id]);
  assert.equal(reloaded[1].preview, d);

  // Ctrl+P on the pinned clip unpins it: it goes back to its place in time, below the newer ones.
  await desktop.x("xdotool", ["key", "--delay", "40", "Up", "Up"]);
  await waitRows(page, `rows[0].selected`);
  await desktop.x("xdotool", ["key", "ctrl+p"]);
  const unpinned = await waitRows(page, `!rows.some((r) => r.pinned)`);
  assert.deepEqual(ids(unpinned), [dRow.id, c.id, a.id]);
  assert.ok(unpinned[2].selected, "the unpinned clip stays selected where it moved");
  assert.equal((await clipRows(home)).find((r) => r.id === a.id).pinned, 0);

  // While a search is typed, a new copy that matches it appears under the search; nothing else does.
  await desktop.x("xdotool", ["type", "--delay", "30", "lima:"]);
  await page.waitFor(`document.querySelector(".empty")?.textContent.includes("Tidak ada yang cocok.")`);
  const e = `lima: dicari lalu disalin ${Date.now()}`;
  await pauseBetweenCopies();
  await copyByXclip(desktop, e);
  const eRow = await waitForClip(home, (r) => r.text === e, "the clip matching the search");
  const found = await waitRows(page, `rows.length === 1`);
  assert.deepEqual(
    found.map((r) => [r.id, r.preview]),
    [[eRow.id, e]],
  );
  await closePopup(desktop, page);
});

test("the tray's clear removes every unpinned clip and its files, keeps the pinned ones, and the open popup follows", async () => {
  const keepText = await copyText(`tetap: disematkan ${Date.now()}`);
  await pauseBetweenCopies();
  await copyByXclip(desktop, png("vornic-128.png"), "image/png");
  const keepImage = await waitForClip(home, (r) => r.kind === "image" && r.width === 128, "the image to keep");
  await pauseBetweenCopies();
  await copyByXclip(desktop, png("vornic-32.png"), "image/png");
  const dropImage = await waitForClip(home, (r) => r.kind === "image" && r.width === 32, "the image to drop");
  const dropText = await copyText(`buang: tidak disematkan ${Date.now()}`);

  // Pin the text and the big image from the popup.
  const { page } = await openPopup(app, desktop);
  await waitRows(page, `rows.length >= 4 && rows[0].id === ${dropText.id}`);
  for (const id of [keepText.id, keepImage.id]) {
    await selectRow(desktop, page, id);
    await desktop.x("xdotool", ["key", "ctrl+p"]);
    await waitRows(page, `rows.find((r) => r.id === ${id})?.pinned`);
  }
  const pinnedBefore = (await clipRows(home)).filter((r) => r.pinned === 1);
  assert.deepEqual(ids(pinnedBefore).sort(), [keepText.id, keepImage.id].sort());
  assert.deepEqual(clipFiles(home, dropImage.id), { image: true, thumb: true });

  // The popup stays open while the tray's menu is used, and reloads when the history is cleared.
  await openTrayMenu(desktop);
  await pickTrayItem(desktop, 5); // Hapus history (kecuali yang di-pin)
  const left = await waitFor(
    async () => {
      const rows = await clipRows(home);
      return rows.length === 2 ? rows : null;
    },
    { what: "only the pinned clips to remain" },
  );
  assert.deepEqual(left, pinnedBefore);
  assert.deepEqual(clipFiles(home, keepImage.id), { image: true, thumb: true });
  assert.deepEqual(clipFiles(home, dropImage.id), { image: false, thumb: false });

  const shown = await waitRows(page, `rows.length === 2`);
  assert.deepEqual(ids(shown), ids(pinnedBefore));
  assert.ok(shown.every((r) => r.pinned));
  await closePopup(desktop, page);
});
