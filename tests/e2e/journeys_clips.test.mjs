// Clips from other programs as the user meets them: a text, a file list and an image copied with
// xclip show at the top of the popup (the image's thumbnail served by the program's own scheme), and
// choosing an older clip by typing part of it and pressing Enter pastes it into a real editor at its
// caret, moves it to the top and adds nothing to the history.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { waitFor } from "./harness.mjs";
import {
  startProgram,
  stopProgram,
  startEditor,
  clipRows,
  waitForClip,
  clipboardBytes,
  clipFiles,
  openPopup,
  closePopup,
  waitRows,
  chooseBySearch,
  pauseBetweenCopies,
  selectRow,
  copyByXclip,
} from "./clips_lib.mjs";

const ICON = fileURLToPath(new URL("../../assets/icons/vornic-128.png", import.meta.url));

let desktop;
let home;
let app;
before(async () => ({ desktop, home, app } = await startProgram()));
after(() => stopProgram({ desktop, home, app }));

test("a text, a file list and an image copied in other programs head the popup's list", async () => {
  const text = `Rapat jam 10 — ruang Kenari\nbawa laptop ${Date.now()}`;
  await copyByXclip(desktop, text);
  const textRow = await waitForClip(home, (r) => r.kind === "text" && r.text === text, "the text clip");
  assert.equal(textRow.source_app, "xclip");
  assert.equal(textRow.byte_size, Buffer.byteLength(text));

  // A file manager offers a list of addresses; names with spaces arrive percent-encoded.
  const folder = join(home.root, "berkas");
  mkdirSync(folder);
  const names = ["laporan akhir.pdf", "foto-1.png", "catatan.txt"];
  for (const n of names) writeFileSync(join(folder, n), n);
  const paths = names.map((n) => join(folder, n));
  const uris = paths.map((p) => "file://" + p.split("/").map(encodeURIComponent).join("/"));
  await pauseBetweenCopies();
  await copyByXclip(desktop, uris.join("\r\n") + "\r\n", "text/uri-list");
  const filesRow = await waitForClip(home, (r) => r.kind === "files", "the file list clip");
  assert.deepEqual(JSON.parse(filesRow.text), paths);

  const png = readFileSync(ICON);
  await pauseBetweenCopies();
  await copyByXclip(desktop, png, "image/png");
  // An image row is inserted first and names its files once both are written.
  const imageRow = await waitForClip(home, (r) => r.kind === "image" && r.image_file, "the image clip");
  assert.deepEqual([imageRow.width, imageRow.height], [128, 128]);
  assert.deepEqual(clipFiles(home, imageRow.id), { image: true, thumb: true });

  const { page } = await openPopup(app, desktop);
  const rows = await waitRows(page, "rows.length >= 3");
  // Newest first: the image, then the files, then the text.
  assert.deepEqual(
    rows.slice(0, 3).map((r) => r.id),
    [imageRow.id, filesRow.id, textRow.id],
  );
  assert.equal(rows[1].preview, "laporan akhir.pdf +2 lainnya");
  assert.equal(rows[2].preview, text);
  assert.equal(rows[2].app, "xclip");
  assert.ok(rows[0].selected, "the newest clip is selected");

  // The image row's thumbnail comes from the vornic scheme and has real pixels.
  const thumb = await page.waitFor(`(() => {
    const img = document.querySelector('.clip[data-id="${imageRow.id}"] img.thumb');
    return img && img.complete && img.naturalWidth > 0 ? { src: img.src, w: img.naturalWidth, h: img.naturalHeight } : null;
  })()`);
  assert.equal(thumb.src, `vornic://localhost/thumb%2F${imageRow.id}`);
  assert.deepEqual([thumb.w, thumb.h], [128, 128]);
  await closePopup(desktop, page);

  // The same text copied again, with Windows line ends this time, is the same clip: back on top.
  await pauseBetweenCopies();
  await copyByXclip(desktop, text.replace("\n", "\r\n"));
  const again = await waitFor(
    async () => {
      const all = await clipRows(home);
      return all[0].id === textRow.id ? all : null;
    },
    { what: "the text clip back on top" },
  );
  assert.equal(again.length, 3);
  assert.equal(again[0].text, text, "the form first copied is kept");
  assert.ok(again[0].last_used_at > textRow.last_used_at);
});

test("typing part of an older clip and Enter pastes it into the editor at its caret and moves it to the top", async () => {
  const older = `nomor resi JX-${Date.now()}-77\nalamat: Jl. Melati 5 — Bandüng`;
  const newer = `kopian paling baru ${Date.now()}`;
  await pauseBetweenCopies();
  await copyByXclip(desktop, older);
  const olderRow = await waitForClip(home, (r) => r.text === older, "the older clip");
  await pauseBetweenCopies();
  await copyByXclip(desktop, newer);
  await waitForClip(home, (r) => r.text === newer, "the newer clip");
  const before = await clipRows(home);
  assert.equal(before[0].text, newer);

  const editor = await startEditor(desktop, "Catatan jurnal");
  await editor.setText("Kirim ke: [] ya", "1.11");
  await editor.activate();
  // The popup opens over the editor, with the pointer inside it.
  await chooseBySearch(app, desktop, "resi JX", olderRow.id);

  await waitFor(async () => (await editor.text()) === `Kirim ke: [${older}] ya`, {
    what: "the clip pasted at the editor's caret",
  });
  assert.equal((await clipboardBytes(desktop)).toString(), older);
  const afterPaste = await clipRows(home);
  assert.equal(afterPaste[0].id, olderRow.id, "the chosen clip is now the most recent");
  assert.ok(afterPaste[0].last_used_at > olderRow.last_used_at);
  assert.deepEqual(afterPaste.map((r) => r.id).sort(), before.map((r) => r.id).sort(), "no clip added");

  // The program's own clipboard write is not recorded: a later copy is the only new clip, and the
  // pasted clip's time stays what the activation set.
  const marker = `penanda ${Date.now()}`;
  await pauseBetweenCopies();
  await copyByXclip(desktop, marker);
  const markerRow = await waitForClip(home, (r) => r.text === marker, "the marker clip");
  const finalRows = await clipRows(home);
  assert.deepEqual(finalRows.map((r) => r.id).sort(), [...before.map((r) => r.id), markerRow.id].sort());
  assert.equal(finalRows.find((r) => r.id === olderRow.id).last_used_at, afterPaste[0].last_used_at);
  assert.equal(await editor.text(), `Kirim ke: [${older}] ya`, "nothing else was typed");
  await editor.stop();
});

/** The targets the clipboard's owner offers now. */
async function targets() {
  return (await clipboardBytes(desktop, "TARGETS").catch(() => "")).toString().split("\n");
}

test("Shift+Enter puts a file list and an image back on the clipboard for other programs to paste", async () => {
  const before = await clipRows(home);
  const files = before.find((r) => r.kind === "files");
  const image = before.find((r) => r.kind === "image");

  let { page } = await openPopup(app, desktop);
  await selectRow(desktop, page, files.id);
  await desktop.x("xdotool", ["key", "shift+Return"]);
  await page.waitClosed();
  await waitFor(async () => (await targets()).includes("text/uri-list"), { what: "a file list on the clipboard" });
  const uris = (await clipboardBytes(desktop, "text/uri-list"))
    .toString()
    .split(/\r?\n/)
    .filter((l) => l && !l.startsWith("#"));
  assert.deepEqual(
    uris.map((u) => decodeURIComponent(new URL(u).pathname)),
    JSON.parse(files.text),
  );

  ({ page } = await openPopup(app, desktop));
  await selectRow(desktop, page, image.id);
  await desktop.x("xdotool", ["key", "shift+Return"]);
  await page.waitClosed();
  await waitFor(async () => (await targets()).includes("image/png"), { what: "an image on the clipboard" });
  const pasted = await clipboardBytes(desktop, "image/png");
  assert.equal(pasted.subarray(1, 4).toString(), "PNG");
  // The stored file goes out as it is, never decoded and encoded again. It holds the icon's pixels as
  // the program's encoder wrote them; the icon file itself, the same picture from another encoder, is
  // put in its place, so equal bytes can only be the file's own.
  const stored = join(home.dataDir, "images", `${image.id}.png`);
  const icon = readFileSync(ICON);
  assert.ok(!readFileSync(stored).equals(icon), "the fixture needs two different encodings");
  writeFileSync(stored, icon);
  ({ page } = await openPopup(app, desktop));
  await selectRow(desktop, page, image.id);
  await desktop.x("xdotool", ["key", "shift+Return"]);
  await page.waitClosed();
  const own = async () => (await clipboardBytes(desktop, "image/png").catch(() => Buffer.alloc(0))).equals(icon);
  await waitFor(own, { what: "the stored file's bytes on the clipboard" });

  // Both clips moved to the top, the image last chosen, and no clip came of the program's own writes.
  ({ page } = await openPopup(app, desktop));
  const rows = await waitRows(page, `rows.length === ${before.length}`);
  assert.deepEqual(
    rows.slice(0, 2).map((r) => r.id),
    [image.id, files.id],
  );
  assert.deepEqual(rows.map((r) => r.id).sort(), before.map((r) => r.id).sort());

  // The pasted picture has the copied picture's pixels (decoded by the page's own engine).
  const compare = await page.evaluate(`(async () => {
    const pixels = async (b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = canvas.getContext("2d");
      g.drawImage(bitmap, 0, 0);
      return { w: bitmap.width, h: bitmap.height, data: g.getImageData(0, 0, bitmap.width, bitmap.height).data };
    };
    const a = await pixels(${JSON.stringify(readFileSync(ICON).toString("base64"))});
    const b = await pixels(${JSON.stringify(pasted.toString("base64"))});
    return { w: b.w, h: b.h, same: a.w === b.w && a.h === b.h && a.data.every((v, i) => v === b.data[i]) };
  })()`);
  assert.deepEqual(compare, { w: 128, h: 128, same: true });
  await closePopup(desktop, page);
});

test("walking down a long list in the popup puts no script errors in the program's output", async () => {
  // Rows of one to four lines, more than the popup shows: rows out of view are skipped until they come near.
  for (let i = 0; i < 30; i++) {
    await pauseBetweenCopies();
    await copyByXclip(desktop, `baris panjang ${i} ${Date.now()}\n`.repeat(1 + (i % 4)));
  }
  await waitFor(async () => (await clipRows(home)).length >= 30, { what: "thirty clips" });
  for (let round = 0; round < 2; round++) {
    const { page } = await openPopup(app, desktop);
    await page.waitFor(`document.querySelectorAll(".clip").length >= 20`);
    for (let i = 0; i < 3; i++) await desktop.x("xdotool", ["key", "--delay", "30", ...Array(10).fill("Down")]);
    await page.waitFor(`document.querySelector(".clip.sel")?.dataset.id !== undefined`);
    await closePopup(desktop, page);
  }
  const lines = app.output().split("\n");
  assert.deepEqual(lines.filter((l) => /ResizeObserver/.test(l)), []);
});
