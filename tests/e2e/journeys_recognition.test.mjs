// Pictures found by their words: a screenshot of a web page copied by another program is read in the
// background and then found in the popup by a word only its pixels hold, its matching line shown under
// the thumbnail; Alt+Enter pastes its words into an editor instead of the picture. A QR code copied the
// same way shows its link, and Alt+Enter pastes that link. In the overlay, "copy text" puts the words
// of the selected region on the clipboard.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { run, waitFor } from "./harness.mjs";
import {
  startProgram,
  stopProgram,
  startEditor,
  waitForClip,
  copyByXclip,
  openPopup,
  closePopup,
  waitRows,
  pauseBetweenCopies,
  dbRows,
  clipboardBytes,
} from "./clips_lib.mjs";
import {
  decodePng,
  startCapture,
  drag,
  clickElement,
  problems,
} from "./journeys_lib.mjs";

let desktop;
let home;
let app;
before(async () => ({ desktop, home, app } = await startProgram()));
after(async () => {
  if (app) console.log(problems(app));
  await stopProgram({ desktop, home, app });
});

let pages = 0;
/** A web page as Chromium draws it at 1x, as a PNG. */
async function screenshotOf(html, width, height) {
  const n = ++pages;
  const file = join(home.root, `page-${n}.html`);
  const png = join(home.root, `page-${n}.png`);
  writeFileSync(
    file,
    `<!doctype html><meta charset="utf-8"><body style="margin:0">${html}</body>`,
  );
  await run(
    "chromium",
    [
      "--headless=new",
      "--no-sandbox",
      "--disable-gpu",
      "--hide-scrollbars",
      `--window-size=${width},${height}`,
      `--screenshot=${png}`,
      `file://${file}`,
    ],
    { timeout: 60000 },
  );
  return readFileSync(png);
}

/** The clip's row once its words are read. */
function readClip(id) {
  return waitFor(
    async () => {
      const [row] = await dbRows(
        home,
        `SELECT recognition, recognized_text, recognized_codes FROM clips WHERE id = ${id}`,
      );
      return row?.recognition === 1 ? row : null;
    },
    { timeout: 60000, what: `the words of clip ${id} read` },
  );
}

/** Opens the popup over the editor, types a search and waits for the one row it leaves. */
async function search(query, id) {
  const { page } = await openPopup(app, desktop);
  await desktop.x("xdotool", ["type", "--delay", "30", query]);
  await waitRows(
    page,
    `rows.length === 1 && rows[0].id === ${id} && rows[0].selected`,
  );
  return page;
}

test("a copied screenshot is found by a word only its pixels hold, and Alt+Enter pastes its words", async () => {
  const code = String(Date.now()).slice(-6);
  const png = await screenshotOf(
    `<div style="font:15px 'DejaVu Sans';padding:24px;background:#fff;color:#222">
       <p>Tagihan listrik bulan Januari nomor ${code}</p>
       <div style="background:#1f2937;color:#e5e7eb;padding:12px;border-radius:8px">Pembayaran diterima otomatis</div>
     </div>`,
    640,
    160,
  );
  await copyByXclip(desktop, png, "image/png");
  const clip = await waitForClip(
    home,
    (r) => r.kind === "image" && r.image_file,
    "the screenshot clip",
  );
  const read = await readClip(clip.id);
  assert.match(read.recognized_text, new RegExp(code));

  const editor = await startEditor(desktop, "Catatan teks gambar");
  await editor.setText("");
  await editor.activate();
  const page = await search(code, clip.id);
  // The matching line under the thumbnail.
  const shown = await page.waitFor(
    `document.querySelector('.clip[data-id="${clip.id}"] .image-text')?.textContent`,
  );
  assert.match(shown, new RegExp(`Tagihan.*${code}`));
  assert.ok(
    await page.evaluate(
      `[...document.querySelectorAll(".footer .hint")].some((h) => h.textContent === "Alt Enterteks")`,
    ),
  );
  await desktop.x("xdotool", ["key", "alt+Return"]);
  await page.waitClosed();
  await waitFor(async () => (await editor.text()).includes(code), {
    what: "the words pasted into the editor",
  });
  const pasted = await editor.text();
  assert.match(pasted, /Tagihan listrik bulan Januari/);
  assert.match(pasted, /Pembayaran diterima otomatis/);
  // The pasted words are not a clip of their own.
  assert.equal(
    (
      await dbRows(home, "SELECT count(*) AS n FROM clips WHERE kind = 'text'")
    )[0].n,
    0,
  );
  await editor.stop();
});

test("a copied QR code shows its link in the popup and Alt+Enter pastes the link", async () => {
  const link = `https://contoh.example/bayar?id=${Date.now()}`;
  await pauseBetweenCopies();
  await copyByXclip(
    desktop,
    await run("qrencode", ["-o", "-", "-s", "4", link]),
    "image/png",
  );
  const clip = await waitForClip(
    home,
    (r) => r.kind === "image" && r.image_file && r.width < 400,
    "the QR code clip",
  );
  const read = await readClip(clip.id);
  assert.equal(read.recognized_codes, link);

  const editor = await startEditor(desktop, "Catatan kode QR");
  await editor.setText("");
  await editor.activate();
  const { page } = await openPopup(app, desktop);
  const shown = await page.waitFor(
    `document.querySelector('.clip[data-id="${clip.id}"] .image-link')?.textContent`,
  );
  assert.equal(shown, link);
  await waitRows(page, `rows[0].id === ${clip.id} && rows[0].selected`);
  await desktop.x("xdotool", ["key", "alt+Return"]);
  await page.waitClosed();
  await waitFor(async () => (await editor.text()) === link, {
    what: "the link pasted into the editor",
  });
  await editor.stop();
  // Found by the link too.
  const found = await search("contoh.example/bayar", clip.id);
  await closePopup(desktop, found);
});

test("the overlay's copy text puts the words of the selected region on the clipboard", async () => {
  // A page with known words as the desktop's background, where the region is taken.
  const png = decodePng(
    await screenshotOf(
      `<div style="font:16px 'DejaVu Sans';padding:40px;background:#f4f5f7;color:#1f2328;height:600px">
         <p>Laporan keuangan triwulan pertama</p>
         <p style="background:#2563eb;color:#fff;padding:10px;width:420px">Silakan periksa alamat surel</p>
       </div>`,
      1920,
      1080,
    ),
  );
  const ppm = join(home.root, "words.ppm");
  const rgb = Buffer.alloc(png.width * png.height * 3);
  for (let y = 0; y < png.height; y++)
    for (let x = 0; x < png.width; x++)
      rgb.set(png.at(x, y).slice(0, 3), (y * png.width + x) * 3);
  writeFileSync(
    ppm,
    Buffer.concat([Buffer.from(`P6\n${png.width} ${png.height}\n255\n`), rgb]),
  );
  await run(process.env.VORNIC_ROOT_PICTURE, [ppm], { env: desktop.env });

  const before = await dbRows(home, "SELECT count(*) AS n FROM clips");
  const { page, win } = await startCapture(desktop, app, "ctrl+alt+a", {
    x: 10,
    y: 10,
  });
  await drag(desktop, { x: 20, y: 20 }, { x: 620, y: 200 });
  await clickElement(
    desktop,
    page,
    win,
    `document.querySelector('.toolbar [aria-label="Copy teks"]')`,
  );
  await page.waitClosed();
  const text = await waitFor(
    async () => {
      const t = (
        await clipboardBytes(desktop).catch(() => Buffer.from(""))
      ).toString();
      return /triwulan/.test(t) ? t : null;
    },
    { timeout: 60000, what: "the region's words on the clipboard" },
  );
  assert.match(text, /Laporan keuangan triwulan pertama/);
  assert.match(text, /Silakan periksa alamat surel/);
  // Neither the picture nor the words became a clip.
  assert.deepEqual(
    await dbRows(home, "SELECT count(*) AS n FROM clips"),
    before,
  );
});
