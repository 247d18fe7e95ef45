// The settings window's save folder and size limits, and the overlay's key panel, as a user meets them:
// the folder is chosen in the system's folder dialog (a path typed into it, Enter) and lands in the
// settings file, a cancelled dialog changes nothing; a text limit set in the page keeps a larger copy out
// and the popup says so once; the key panel shows on the first three openings of the overlay, counted
// by the program itself across a restart.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

import {
  startDesktop,
  makeHome,
  startApp,
  waitStarted,
  waitFor,
  waitForLog,
  findPage,
  findAppWindow,
  activeWindow,
  run,
} from "./harness.mjs";
import { clickElement, startCapture, problems } from "./journeys_lib.mjs";
import { copyByXclip, openPopup, closePopup } from "./clips_lib.mjs";

const SETTINGS = "vornic-app://localhost/settings.html";
const DIALOG = "Pilih folder simpan";

let desktop;
let home;
let app;
let page;
let win;

before(async () => {
  desktop = await startDesktop();
  home = makeHome("vornic-e2e-folder-limits-");
  app = await startApp(desktop, home);
  await waitStarted(app);
});
after(async () => {
  if (app) console.log(problems(app));
  await app?.stop();
  await desktop?.stop();
  home?.remove();
});

const settingsFile = () => JSON.parse(readFileSync(home.settingsFile, "utf8"));
const isActive = async (id) => (await activeWindow(desktop)) === Number(id);

/** Opens the settings window as a second start of the program does, and brings it to the front. */
async function openSettings() {
  if (!(await findAppWindow(desktop, "Vornic: Settings")))
    await run(process.env.VORNIC_BIN, [], { env: app.env, timeout: 30000 });
  page = await findPage(app, SETTINGS);
  win = await waitFor(() => findAppWindow(desktop, "Vornic: Settings"), { what: "the settings window" });
  await desktop.x("xdotool", ["windowactivate", "--sync", String(Number(win.id))]);
  await waitFor(() => isActive(win.id), { what: "the settings window active" });
  await page.waitFor("document.hasFocus()");
}

async function openTab(id) {
  await clickElement(desktop, page, win, `document.getElementById("tab-${id}")`);
  await page.waitFor(`document.getElementById("tab-${id}").classList.contains("on")`);
}

/** Presses the chooser button and waits for the dialog, in front with the focus. */
async function openChooser() {
  await clickElement(desktop, page, win, `document.getElementById("capture-saveDir-pick")`);
  const dialog = await waitFor(() => findAppWindow(desktop, DIALOG), { what: "the folder dialog" });
  await waitFor(() => isActive(dialog.id), { what: "the folder dialog active" });
  return dialog;
}

test("the save folder is chosen in the folder dialog and saved; a cancelled dialog changes nothing", async () => {
  await openSettings();
  await openTab("capture");
  // The example is the platform's own.
  assert.equal(
    await page.evaluate(`document.getElementById("capture-saveDir-hint").textContent`),
    "Kosong = folder ~/Pictures/Vornic",
  );
  const target = join(home.HOME, "Gambar", "Tangkapan layar");
  mkdirSync(target, { recursive: true });

  await openChooser();
  await desktop.x("xdotool", ["key", "ctrl+a", "type", "--delay", "15", target]);
  await desktop.x("xdotool", ["key", "Return"]);
  await waitFor(async () => !(await findAppWindow(desktop, DIALOG)), { what: "the folder dialog to close" });
  await waitFor(() => settingsFile().capture.saveDir === target, { what: "the chosen folder stored" });
  assert.equal(await page.evaluate(`document.getElementById("capture-saveDir").value`), target);

  await openChooser();
  await desktop.x("xdotool", ["key", "Escape"]);
  await waitFor(async () => !(await findAppWindow(desktop, DIALOG)), { what: "the cancelled dialog to close" });
  await page.waitFor(`!document.getElementById("capture-saveDir-pick").disabled`);
  assert.equal(settingsFile().capture.saveDir, target);
  assert.equal(await page.evaluate(`document.getElementById("capture-saveDir").value`), target);

  // The dialog opens at the folder in force, or at its nearest parent that exists: typed into the
  // field, a folder not made yet; Enter in the dialog at once takes the folder it opened at.
  await clickElement(desktop, page, win, `document.getElementById("capture-saveDir")`);
  await page.waitFor(`document.activeElement?.id === "capture-saveDir"`);
  const later = join(target, "belum", "ada");
  await desktop.x("xdotool", ["key", "ctrl+a", "type", "--delay", "15", later]);
  await desktop.x("xdotool", ["key", "Return"]);
  await waitFor(() => settingsFile().capture.saveDir === later, { what: "the typed folder stored" });
  await openChooser();
  await desktop.x("xdotool", ["key", "Return"]);
  await waitFor(async () => !(await findAppWindow(desktop, DIALOG)), { what: "the folder dialog to close" });
  await waitFor(() => settingsFile().capture.saveDir === target, { what: "the folder the dialog opened at" });
  assert.equal(app.child.exitCode, null);
});

test("a text limit set in the page keeps a larger copy out, and the popup says so once", async () => {
  await openSettings();
  await openTab("history");
  await clickElement(desktop, page, win, `document.getElementById("history-maxTextBytes")`);
  await page.waitFor(`document.activeElement?.id === "history-maxTextBytes"`);
  await desktop.x("xdotool", ["key", "ctrl+a", "type", "--delay", "20", "2"]);
  await desktop.x("xdotool", ["key", "Return"]);
  await waitFor(() => settingsFile().history.maxTextBytes === 2048, { what: "the text limit stored" });

  const big = "x".repeat(5000);
  const owner = await copyByXclip(desktop, big);
  await waitForLog(home, /text clip of 5000 bytes exceeds limit, skipped/);
  const first = await openPopup(app, desktop);
  const told = await first.page.evaluate(`document.querySelector(".status")?.textContent ?? null`);
  assert.match(told ?? "", /^Salinan terakhir tidak disimpan \(baru saja\): teks 4,9 KB lebih besar dari batas 2 KB\. /);
  assert.equal(
    await first.page.evaluate(`[...document.querySelectorAll(".clip .preview")].some((p) => p.textContent.startsWith("xxx"))`),
    false,
    "the copy is not in the list",
  );
  await closePopup(desktop, first.page);

  // The window appears once its list and its news are in: a second opening has no news to tell.
  const second = await openPopup(app, desktop);
  assert.equal(await second.page.evaluate(`document.querySelector(".status")`), null);
  await closePopup(desktop, second.page);
  owner.kill();
});

test("the overlay's key panel shows on its first three openings, counted across a restart", async () => {
  const count = join(home.dataDir, "key-panel-shown");
  /** Opens the overlay, waits until it has asked whether the panel shows, and closes it again. */
  const opening = async () => {
    const { page: overlay } = await startCapture(desktop, app, "ctrl+alt+a", { x: 700, y: 500 });
    await overlay.waitFor(`performance.getEntriesByName("vornic:key-panel").length > 0`);
    const shown = await overlay.evaluate(`!!document.querySelector(".key-hint")`);
    await desktop.x("xdotool", ["key", "Escape"]);
    await overlay.waitClosed();
    return shown;
  };
  const shown = [];
  for (let i = 0; i < 2; i++) shown.push(await opening());
  assert.equal(readFileSync(count, "utf8"), "2");

  // A restart: the web engine's storage starts empty, the count does not.
  await app.stop();
  app = await startApp(desktop, home);
  await waitStarted(app);
  for (let i = 0; i < 2; i++) shown.push(await opening());
  assert.deepEqual(shown, [true, true, true, false]);
  assert.equal(readFileSync(count, "utf8"), "3");
});
