// A secret copied from an editor, as a user meets it: a GitHub-shaped token shows masked in the
// popup, Ctrl+R shows it for a moment, Enter pastes it exactly into the editor, and, with masked
// secrets set to go after one minute, it is gone from the history, from the bytes of the database's
// files and the data folder, and from the clipboard; the log never holds it. A card number on the
// screen, covered with the redact tool in a screenshot, leaves none of its pixels in the exported PNG.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { TIME_SCALE, readLog, run, waitFor } from "./harness.mjs";
import { clipboardPng, decodePng, drag, startCapture } from "./journeys_lib.mjs";
import {
  clipboardBytes,
  dbRows,
  openPopup,
  startEditor,
  startProgram,
  stopProgram,
  waitForClip,
  waitRows,
} from "./clips_lib.mjs";

let desktop;
let home;
let app;
before(
  async () =>
    ({ desktop, home, app } = await startProgram({
      settings: { history: { secretExpiryMinutes: 1 } },
    })),
);
after(() => stopProgram({ desktop, home, app }));

/** A classic GitHub token's shape: the prefix and 36 letters and digits, fresh for each run. */
function githubToken() {
  const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  let body = "";
  for (let i = 0; i < 36; i++) body += alphabet[Math.floor(Math.random() * alphabet.length)];
  return "ghp_" + body;
}

/** Every file below a folder, with its path. */
function filesUnder(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

test("a copied token is masked, revealed for a moment, pasted exactly, and gone everywhere after a minute", async () => {
  const token = githubToken();
  const masked = `token GitHub ••••${token.slice(-4)}`;
  const editor = await startEditor(desktop, "Catatan token");
  await editor.own(token);
  const row = await waitForClip(home, (r) => r.text === token, "the token's clip");
  const [stored] = await dbRows(
    home,
    `SELECT secret_kind, secret_preview, expires_at - created_at AS lifetime FROM clips WHERE id = ${row.id}`,
  );
  assert.deepEqual(stored, {
    secret_kind: "github",
    secret_preview: masked,
    lifetime: 60_000,
  });

  await editor.setText("Token: [] selesai", "1.8");
  await editor.activate();
  const { page } = await openPopup(app, desktop);
  const rows = await waitRows(page, `rows.length >= 1 && rows[0].id === ${row.id}`);
  assert.equal(rows[0].preview, masked);
  assert.equal(await page.evaluate(`document.body.innerText.includes(${JSON.stringify(token)})`), false);

  await desktop.x("xdotool", ["key", "ctrl+r"]);
  await waitRows(page, `rows[0].preview === ${JSON.stringify(token)}`);
  await waitRows(page, `rows[0].preview === ${JSON.stringify(masked)}`, {
    timeout: 15_000 * TIME_SCALE,
  });

  await desktop.x("xdotool", ["key", "Return"]);
  await page.waitClosed();
  await waitFor(async () => (await editor.text()) === `Token: [${token}] selesai`, {
    what: "the token pasted at the editor's caret",
  });
  assert.equal((await clipboardBytes(desktop)).toString(), token);

  // The minute counts from the copy; the program looks every few seconds.
  await waitFor(async () => (await dbRows(home, `SELECT id FROM clips WHERE id = ${row.id}`)).length === 0, {
    what: "the token's clip to expire",
    timeout: 120_000 * TIME_SCALE,
    interval: 500,
  });
  await waitFor(
    async () => {
      const held = await clipboardBytes(desktop).catch(() => Buffer.alloc(0));
      return !held.toString().includes(token);
    },
    { what: "the clipboard to let go of the token" },
  );
  // Neither the token nor its middle is in any file of the data folder (history.db, its -wal, ...).
  const needles = [token, token.slice(8, 28)].map((s) => Buffer.from(s));
  for (const file of filesUnder(home.dataDir)) {
    const bytes = readFileSync(file);
    for (const needle of needles) assert.equal(bytes.includes(needle), false, `${file} holds the token`);
  }
  assert.equal(readLog(home).includes(token.slice(4, 20)), false, "the log holds the token");
  await editor.stop();
});

const near = (px, want, tol = 2) => want.every((v, i) => Math.abs(px[i] - v) <= tol);

// A card on the screen: a white card with the number in seven-segment digits, on a grey desktop.
const GREY = [90, 96, 104];
const CARD = [250, 250, 250];
const INK = [24, 24, 40];
const RED = [0xff, 0x4d, 0x50]; // colour 1 of the palette
const CARD_BOX = { x: 300, y: 300, w: 640, h: 110 };
const SEGMENTS = ["1110111", "0010010", "1011101", "1011011", "0111010", "1101011", "1101111", "1010010"];

/** The screen's colour at (x, y): the card, its number "4111 1111 1111 1117", or the desktop. */
function cardColour(x, y) {
  const { x: cx, y: cy, w, h } = CARD_BOX;
  if (x < cx || x >= cx + w || y < cy || y >= cy + h) return GREY;
  const digits = "4111111111111117";
  const i = Math.floor((x - cx - 20) / 38);
  const gx = (x - cx - 20) % 38;
  const gy = y - cy - 30;
  if (i < 0 || i >= digits.length || gx >= 26 || gy < 0 || gy >= 50) return CARD;
  // Segments a, b, c, d, e, f, g: top, upper left, upper right, middle, lower left, lower right, bottom.
  const on = SEGMENTS[Number(digits[i])];
  const t = 5;
  const lit =
    (on[0] === "1" && gy < t) ||
    (on[1] === "1" && gx < t && gy < 25) ||
    (on[2] === "1" && gx >= 26 - t && gy < 25) ||
    (on[3] === "1" && gy >= 23 && gy < 23 + t) ||
    (on[4] === "1" && gx < t && gy >= 25) ||
    (on[5] === "1" && gx >= 26 - t && gy >= 25) ||
    (on[6] === "1" && gy >= 50 - t);
  return lit ? INK : CARD;
}

test("a card number in a screenshot is covered with the redact tool: the exported PNG holds none of its pixels", async () => {
  const ppm = join(home.root, "card.ppm");
  const header = Buffer.from(`P6\n${desktop.width} ${desktop.height}\n255\n`);
  const body = Buffer.alloc(desktop.width * desktop.height * 3);
  for (let y = 0; y < desktop.height; y++)
    for (let x = 0; x < desktop.width; x++) body.set(cardColour(x, y), (y * desktop.width + x) * 3);
  writeFileSync(ppm, Buffer.concat([header, body]));
  await run(process.env.VORNIC_ROOT_PICTURE, [ppm], { env: desktop.env });

  const { page } = await startCapture(desktop, app, "ctrl+alt+a", { x: 1200, y: 700 });
  const sel = { x: 250, y: 250, w: 760, h: 220 };
  await drag(desktop, { x: sel.x, y: sel.y }, { x: sel.x + sel.w, y: sel.y + sel.h });
  await page.waitFor(`document.querySelector(".toolbar [data-tool='redact']")`);
  await desktop.x("xdotool", ["key", "k", "1"]);
  await page.waitFor(
    `document.querySelector("[data-tool='redact']").classList.contains("on") && document.querySelector("[title='Warna 1']").classList.contains("on")`,
  );
  const cover = { x: 290, y: 290, w: 660, h: 130 };
  await drag(desktop, { x: cover.x, y: cover.y }, { x: cover.x + cover.w, y: cover.y + cover.h });
  await page.waitFor(`(() => {
    const px = document.querySelector("canvas").getContext("2d").getImageData(${cover.x + 300}, ${cover.y + 60}, 1, 1).data;
    return [${RED}].every((v, i) => Math.abs(px[i] - v) <= 2);
  })()`);
  await desktop.x("xdotool", ["key", "Return"]);
  await page.waitClosed();

  const img = decodePng(await waitFor(() => clipboardPng(desktop), { what: "an image/png on the clipboard" }));
  assert.deepEqual([img.width, img.height], [sel.w, sel.h]);
  let inked = 0;
  for (let y = 0; y < img.height; y++)
    for (let x = 0; x < img.width; x++) {
      const sx = sel.x + x;
      const sy = sel.y + y;
      const px = img.at(x, y).slice(0, 3);
      const inCover = sx >= cover.x && sx < cover.x + cover.w && sy >= cover.y && sy < cover.y + cover.h;
      if (inCover) {
        assert.ok(near(px, RED), `the fill at ${sx},${sy}: ${px}`);
        if (cardColour(sx, sy) === INK) inked++;
      } else {
        assert.ok(near(px, cardColour(sx, sy)), `the screen at ${sx},${sy}: ${px}`);
      }
    }
  assert.ok(inked > 1000, "the covered area held the number's ink");
});
