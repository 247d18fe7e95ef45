// A copy from a browser keeps its formatting: Chromium shows a page with bold text and a link, the
// user selects it and presses Ctrl+C; the clip's row holds the HTML beside the plain text, the popup
// shows the plain text with an HTML badge, and Enter pastes it into a rich editor (a contenteditable
// page in Chromium again) with the bold and the link kept. While the program holds the clipboard it
// offers the HTML to other programs too (xclip -t text/html). Without chromium the journey is skipped.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { join } from "node:path";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";

import { waitFor, activeWindow, readLog, CdpPage } from "./harness.mjs";
import { startProgram, stopProgram, dbRows, clipboardBytes, openPopup, waitRows } from "./clips_lib.mjs";

const CHROMIUM = (process.env.PATH ?? "")
  .split(":")
  .map((dir) => join(dir || ".", "chromium"))
  .find((file) => existsSync(file));
const SKIP = CHROMIUM ? false : "chromium is not on PATH: the browser that copies and pastes HTML is missing";

const SOURCE = `<!doctype html><meta charset="utf-8"><title>Sumber HTML</title>
<body><p id="src">Teks <b>tebal</b> dan <a href="https://contoh.id/halaman">tautan</a> é</p></body>`;
const TARGET = `<!doctype html><meta charset="utf-8"><title>Tujuan HTML</title>
<body><div id="ed" contenteditable="true" style="min-height: 10em"></div></body>`;
const PLAIN = "Teks tebal dan tautan é";

let desktop;
let home;
let app;
let browser;
let profile;
before(async () => {
  if (SKIP) return;
  ({ desktop, home, app } = await startProgram());
  profile = join(home.root, "chromium");
  mkdirSync(profile, { recursive: true });
  writeFileSync(join(home.root, "sumber.html"), SOURCE);
  writeFileSync(join(home.root, "tujuan.html"), TARGET);
  browser = startBrowser(`file://${join(home.root, "sumber.html")}`);
});
after(async () => {
  await stopProgram({ desktop, home, app });
});

/** Chromium on the test's desktop with a profile of its own; a second call opens a window of the first. */
function startBrowser(url) {
  const args = [
    "--no-sandbox",
    "--ozone-platform=x11",
    "--disable-gpu",
    "--no-first-run",
    "--no-default-browser-check",
    "--password-store=basic",
    "--disable-features=Translate",
    `--user-data-dir=${profile}`,
    "--remote-debugging-port=0",
    "--remote-allow-origins=*",
    "--new-window",
    url,
  ];
  const child = spawn(CHROMIUM, args, { env: desktop.env, stdio: "ignore" });
  desktop.processes.push({ child, exited: new Promise((r) => child.on("exit", r)), name: "chromium" });
  return child;
}

/** The browser's page at the address, over its own debugging port. */
async function browserPage(urlPart) {
  const portFile = join(profile, "DevToolsActivePort");
  const port = await waitFor(() => existsSync(portFile) && readFileSync(portFile, "utf8").split("\n")[0], {
    what: "chromium's debugging port",
  });
  const target = await waitFor(
    async () => {
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json().catch(() => []);
      return list.find((t) => t.type === "page" && t.url.includes(urlPart));
    },
    { what: `chromium's page ${urlPart}` },
  );
  return CdpPage.connect(target.webSocketDebuggerUrl);
}

/** Brings the browser window with the title to the front and waits until it is the active one. */
async function activate(title) {
  const id = await waitFor(
    async () => {
      const out = await desktop.x("xdotool", ["search", "--onlyvisible", "--name", `^${title}`]).catch(() => "");
      return Number(out.toString().split("\n").filter(Boolean)[0]) || undefined;
    },
    { what: `the ${title} window` },
  );
  await desktop.x("xdotool", ["windowactivate", "--sync", String(id)]);
  await waitFor(async () => (await activeWindow(desktop)) === id, { what: `${title} to be active` });
  return id;
}

const htmlRow = async () =>
  (await dbRows(home, "SELECT id, text, html FROM clips")).find((r) => r.text?.includes("tebal"));

test("a copy from the browser keeps its HTML and pastes back into a rich editor with it", { skip: SKIP }, async () => {
  const source = await browserPage("sumber.html");
  await source.waitFor(`document.readyState === "complete" && !!document.getElementById("src")`);
  await activate("Sumber HTML");
  await desktop.x("xdotool", ["key", "ctrl+a"]);
  await source.waitFor(`getSelection().toString().includes("tautan")`);
  await desktop.x("xdotool", ["key", "ctrl+c"]);

  const row = await waitFor(htmlRow, { what: "the browser's copy in the history" });
  assert.equal(row.text.trim(), PLAIN, "the plain text is the clip's text");
  assert.match(row.html, /<b[^>]*>tebal<\/b>/);
  assert.match(row.html, /<a [^>]*href="https:\/\/contoh\.id\/halaman"[^>]*>tautan<\/a>/);
  assert.ok(!readLog(home).includes("contoh.id"), "the HTML is never logged");

  startBrowser(`file://${join(home.root, "tujuan.html")}`);
  const target = await browserPage("tujuan.html");
  await target.waitFor(`document.readyState === "complete" && !!document.getElementById("ed")`);
  await activate("Tujuan HTML");
  await target.evaluate(`document.getElementById("ed").focus()`);
  await target.waitFor(`document.activeElement?.id === "ed"`);

  // The popup shows the plain text, marked HTML; Enter pastes it into the editor.
  const { page } = await openPopup(app, desktop);
  await desktop.x("xdotool", ["type", "--delay", "30", "tebal"]);
  await waitRows(page, `rows.length === 1 && rows[0].id === ${row.id} && rows[0].selected`);
  assert.equal(await page.evaluate(`document.querySelector(".clip .preview").textContent`), row.text);
  assert.deepEqual(await page.evaluate(`[...document.querySelectorAll(".clip .badge")].map((b) => b.textContent)`), [
    "HTML",
  ]);
  await desktop.x("xdotool", ["key", "Return"]);
  await page.waitClosed();

  const pasted = await target.waitFor(
    `(() => { const h = document.getElementById("ed").innerHTML; return h.includes("tautan") && h; })()`,
    {
      what: "the editor to receive the paste",
    },
  );
  assert.match(pasted, /<b[^>]*>tebal<\/b>/, `the bold is kept: ${pasted}`);
  assert.match(pasted, /<a [^>]*href="https:\/\/contoh\.id\/halaman"[^>]*>tautan<\/a>/, `the link is kept: ${pasted}`);

  // The program holds the clipboard with both forms; its own write added no clip.
  const targets = (await clipboardBytes(desktop, "TARGETS")).toString().split("\n");
  assert.ok(targets.includes("text/html") && targets.includes("UTF8_STRING"), targets.join(" "));
  assert.equal((await clipboardBytes(desktop, "text/html")).toString(), row.html);
  assert.equal((await clipboardBytes(desktop, "UTF8_STRING")).toString(), row.text);
  assert.equal((await dbRows(home, "SELECT count(*) AS n FROM clips"))[0].n, 1);
  source.close();
  target.close();
  browser.kill("SIGTERM");
});
