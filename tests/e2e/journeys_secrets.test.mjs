// A secret copied from an editor, as a user meets it: a GitHub-shaped token shows masked in the
// popup, Ctrl+R shows it for a moment, Enter pastes it exactly into the editor, and, with masked
// secrets set to go after one minute, it is gone from the history, from the bytes of the database's
// files and the data folder, and from the clipboard; the log never holds it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";

import { TIME_SCALE, readLog, waitFor } from "./harness.mjs";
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
  const alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  let body = "";
  for (let i = 0; i < 36; i++)
    body += alphabet[Math.floor(Math.random() * alphabet.length)];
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
  const row = await waitForClip(
    home,
    (r) => r.text === token,
    "the token's clip",
  );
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
  const rows = await waitRows(
    page,
    `rows.length >= 1 && rows[0].id === ${row.id}`,
  );
  assert.equal(rows[0].preview, masked);
  assert.equal(
    await page.evaluate(
      `document.body.innerText.includes(${JSON.stringify(token)})`,
    ),
    false,
  );

  await desktop.x("xdotool", ["key", "ctrl+r"]);
  await waitRows(page, `rows[0].preview === ${JSON.stringify(token)}`);
  await waitRows(page, `rows[0].preview === ${JSON.stringify(masked)}`, {
    timeout: 15_000 * TIME_SCALE,
  });

  await desktop.x("xdotool", ["key", "Return"]);
  await page.waitClosed();
  await waitFor(
    async () => (await editor.text()) === `Token: [${token}] selesai`,
    {
      what: "the token pasted at the editor's caret",
    },
  );
  assert.equal((await clipboardBytes(desktop)).toString(), token);

  // The minute counts from the copy; the program looks every few seconds.
  await waitFor(
    async () =>
      (await dbRows(home, `SELECT id FROM clips WHERE id = ${row.id}`))
        .length === 0,
    {
      what: "the token's clip to expire",
      timeout: 120_000 * TIME_SCALE,
      interval: 500,
    },
  );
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
    for (const needle of needles)
      assert.equal(bytes.includes(needle), false, `${file} holds the token`);
  }
  assert.equal(
    readLog(home).includes(token.slice(4, 20)),
    false,
    "the log holds the token",
  );
  await editor.stop();
});
