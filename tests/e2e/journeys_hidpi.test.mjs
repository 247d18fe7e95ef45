// A desktop at 150 % (Xft.dpi 144 in the X resources): the popup takes its size in physical pixels, and a
// capture is exported at the frame's own resolution, not at the page's CSS size.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";

import {
  startDesktop,
  makeHome,
  startApp,
  waitStarted,
  waitFor,
  findPage,
  findAppWindow,
  activeWindow,
} from "./harness.mjs";
import {
  showPicture,
  decodePng,
  clipboardPng,
  dbRows,
  drag,
  startCapture,
  problems,
  assertShowsScreen,
} from "./journeys_lib.mjs";

const POPUP = "vornic-app://localhost/popup.html";

let desktop;
let home;
let app;

before(async () => {
  desktop = await startDesktop();
  await desktop.x("xrdb", ["-merge"], { input: "Xft.dpi: 144\n" });
  home = makeHome("vornic-e2e-hidpi-");
  await showPicture(desktop, home.root);
  app = await startApp(desktop, home);
  await waitStarted(app);
});
after(async () => {
  if (app) console.log(problems(app));
  await app?.stop();
  await desktop?.stop();
  home?.remove();
});

async function commitAndRead(page, after) {
  await desktop.x("xdotool", ["key", "Return"]);
  await page.waitClosed();
  await waitFor(
    async () =>
      (
        await dbRows(
          join(home.dataDir, "history.db"),
          `SELECT id FROM clips WHERE id > ${after} AND image_file IS NOT NULL`,
        )
      ).length,
    { what: "the capture in the history" },
  );
  return decodePng(await waitFor(() => clipboardPng(desktop), { what: "the capture on the clipboard" }));
}

test("the popup opens 570 × 720 physical pixels, 8 pixels from the pointer", async () => {
  await desktop.x("xdotool", ["mousemove", "100", "100", "key", "ctrl+alt+v"]);
  const page = await findPage(app, POPUP);
  const win = await waitFor(() => findAppWindow(desktop, "Vornic"), { what: "the popup" });
  assert.deepEqual(
    { x: win.x, y: win.y, width: win.width, height: win.height },
    { x: 108, y: 108, width: 570, height: 720 },
  );
  assert.equal(await page.evaluate("window.devicePixelRatio"), 1.5);
  await waitFor(async () => (await activeWindow(desktop)) === Number(win.id), { what: "the popup active" });
  await desktop.x("xdotool", ["key", "Escape"]);
  await page.waitClosed();
});

test("a capture is exported at the frame's resolution: the whole monitor and a region in physical pixels", async () => {
  const { page, win } = await startCapture(desktop, app, "ctrl+alt+f", { x: 900, y: 900 });
  assert.deepEqual([win.x, win.y, win.width, win.height], [0, 0, 1920, 1080]);
  await page.waitFor(`document.querySelector(".toolbar")`);
  const full = await commitAndRead(page, 0);
  assert.deepEqual([full.width, full.height], [1920, 1080]);
  // Pixel for pixel, not scaled down to the page's 1280 × 720 and up again; trayer's panel aside.
  assertShowsScreen(full, { x: 0, y: 0 }, (x, y) => y >= 1080 - 30 && x >= 960 - 130 && x < 960 + 130);

  // A drag of 300 × 150 physical pixels is 200 × 100 CSS pixels on the page, and 300 × 150 in the picture.
  const last = (await dbRows(join(home.dataDir, "history.db"), "SELECT max(id) AS id FROM clips"))[0].id;
  const region = await startCapture(desktop, app, "ctrl+alt+a", { x: 900, y: 900 });
  await drag(desktop, { x: 300, y: 240 }, { x: 600, y: 390 });
  const badge = await region.page.waitFor(`document.querySelector(".size-badge")?.textContent`);
  assert.equal(badge, "300 × 150");
  const img = await commitAndRead(region.page, last);
  assert.deepEqual([img.width, img.height], [300, 150]);
  assertShowsScreen(img, { x: 300, y: 240 });
});

test("drags at odd offsets give pictures of exactly the physical pixels dragged over", async () => {
  // From, to, in physical pixels: corners and sizes that fall between the page's CSS pixels at 150 %.
  const drags = [
    [{ x: 301, y: 241 }, { x: 401, y: 341 }],
    [{ x: 299, y: 201 }, { x: 699, y: 401 }],
    [{ x: 334, y: 211 }, { x: 635, y: 362 }],
  ];
  for (const [from, to] of drags) {
    const what = JSON.stringify([from, to]);
    const last = (await dbRows(join(home.dataDir, "history.db"), "SELECT max(id) AS id FROM clips"))[0].id;
    const { page } = await startCapture(desktop, app, "ctrl+alt+a", { x: 900, y: 900 });
    await drag(desktop, from, to);
    const w = to.x - from.x;
    const h = to.y - from.y;
    const badge = await page.waitFor(`document.querySelector(".size-badge")?.textContent`);
    assert.equal(badge, `${w} × ${h}`, `the badge of ${what}`);
    const img = await commitAndRead(page, last);
    assert.deepEqual([img.width, img.height], [w, h], `the picture of ${what}`);
    assertShowsScreen(img, from);
  }
});
