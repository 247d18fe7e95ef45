// The history popup and the capture overlay as a user meets them: global shortcuts pressed while
// another program has the focus, placement next to the pointer, keyboard focus, the clipboard of other
// programs, and images on the program's own scheme inside the real pages.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

import {
  startDesktop,
  makeHome,
  startApp,
  waitStarted,
  waitFor,
  findPage,
  findAppWindow,
  activeWindow,
  workArea,
  pageTargets,
  copyWithXclip,
  openTrayMenu,
  pickTrayItem,
  waitForLog,
} from "./harness.mjs";

const POPUP = "vornic-app://localhost/popup.html";
const OVERLAY = "vornic-app://localhost/overlay.html";

let desktop;
let home;
let app;
before(async () => {
  desktop = await startDesktop();
  home = makeHome();
  app = await startApp(desktop, home);
  await waitStarted(app);
});
after(async () => {
  await app?.stop();
  await desktop?.stop();
  home?.remove();
});

/** Presses the shortcut with the pointer at (x, y) and waits for the popup to be shown. */
async function openPopupAt(x, y) {
  await desktop.x("xdotool", ["mousemove", String(x), String(y)]);
  await desktop.x("xdotool", ["key", "ctrl+alt+v"]);
  const page = await findPage(app, POPUP);
  const win = await waitFor(() => findAppWindow(desktop, "Vornic"), { what: "the popup window" });
  return { page, win };
}

async function closePopupWithEscape(page, win) {
  await desktop.x("xdotool", ["key", "Escape"]);
  await waitFor(async () => !(await findAppWindow(desktop, "Vornic")), { what: "the popup to close" });
  await page.waitClosed();
  assert.ok(!(await pageTargets(app)).some((t) => t.url === POPUP), "the page went with its window");
  assert.equal(app.child.exitCode, null);
  void win;
}

/** Where the popup must open: 8 px right of and below the pointer, kept inside the work area. */
function expectedPopup(pointer, area, w = 380, h = 480) {
  const x = Math.max(area.x, Math.min(area.x + area.width - w, pointer.x + 8));
  const y = Math.max(area.y, Math.min(area.y + area.height - h, pointer.y + 8));
  return { x, y, width: w, height: h };
}

test("ctrl+alt+v opens the popup next to the pointer with the keyboard focus; Escape closes it", async () => {
  const area = await workArea(desktop);
  for (const pointer of [
    { x: 100, y: 100 },
    { x: 1900, y: 1000 },
  ]) {
    const { page, win } = await openPopupAt(pointer.x, pointer.y);
    const want = expectedPopup(pointer, area);
    assert.deepEqual({ x: win.x, y: win.y, width: win.width, height: win.height }, want);
    await waitFor(async () => (await activeWindow(desktop)) === Number(win.id), {
      what: "the popup to be the active window",
    });
    // Typing lands in the popup's search box.
    await desktop.x("xdotool", ["type", "--delay", "20", "zz"]);
    await page.waitFor(`document.activeElement?.value === "zz"`);
    // The first Escape empties the search, the second closes the popup.
    await desktop.x("xdotool", ["key", "Escape"]);
    await page.waitFor(`document.activeElement?.value === ""`);
    await closePopupWithEscape(page, win);
  }
});

test("a text copied by another program appears in the popup's list", async () => {
  const text = `kopian dari xclip ${Date.now()}`;
  await copyWithXclip(desktop, text);
  const { page, win } = await openPopupAt(300, 300);
  const shown = await page.waitFor(
    `[...document.querySelectorAll(".clip .preview")].map((e) => e.textContent).find((t) => t.includes(${JSON.stringify(text)}))`,
  );
  assert.ok(shown.includes(text));
  await desktop.x("xdotool", ["key", "Escape"]);
  await waitFor(async () => !(await findAppWindow(desktop, "Vornic")), { what: "the popup to close" });
  void win;
});

test("an image copied by another program is shown from the vornic scheme inside the popup", async () => {
  const png = readFileSync(fileURLToPath(new URL("../../assets/icons/vornic-128.png", import.meta.url)));
  await copyWithXclip(desktop, png, "image/png");
  const { page } = await openPopupAt(300, 300);
  // The thumbnail is an <img> on vornic://localhost/thumb%2F<id>; it must have loaded real pixels.
  const thumb = await page.waitFor(`(() => {
    const img = document.querySelector(".clip img.thumb");
    return img && img.complete && img.naturalWidth > 0 ? { src: img.src, w: img.naturalWidth, h: img.naturalHeight } : null;
  })()`);
  assert.match(thumb.src, /^vornic:\/\/localhost\/thumb%2F\d+$/);
  assert.ok(thumb.w > 0 && thumb.h > 0);
  // The same address answers the bytes of a PNG; an unknown clip answers nothing.
  const probe = (src) =>
    page.evaluate(`new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve(img.naturalWidth);
      img.onerror = () => resolve(-1);
      img.src = ${JSON.stringify(src)};
    })`);
  assert.ok((await probe(thumb.src)) > 0);
  assert.equal(await probe("vornic://localhost/thumb%2F999999"), -1);
  await desktop.x("xdotool", ["key", "Escape"]);
  await waitFor(async () => !(await findAppWindow(desktop, "Vornic")), { what: "the popup to close" });
});

test("the overlay of a region capture covers its monitor exactly, above the tray, and Escape cancels it", async () => {
  await desktop.x("xdotool", ["mousemove", "500", "400"]);
  await desktop.x("xdotool", ["key", "ctrl+alt+a"]);
  const page = await findPage(app, OVERLAY);
  const win = await waitFor(() => findAppWindow(desktop, "Vornic capture"), { what: "the overlay window" });
  assert.deepEqual({ x: win.x, y: win.y, width: win.width, height: win.height }, {
    x: 0,
    y: 0,
    width: desktop.width,
    height: desktop.height,
  });
  // Stacked above trayer's dock (the last of the stacking list is on top).
  const stacking = (await desktop.x("xprop", ["-root", "_NET_CLIENT_LIST_STACKING"])).toString();
  const order = stacking.split("#")[1].split(",").map((s) => Number(s.trim()));
  assert.equal(order.at(-1), Number(win.id), stacking);
  await waitFor(async () => (await activeWindow(desktop)) === Number(win.id), { what: "the overlay to be active" });

  // The frozen frame comes from the vornic scheme and leaves the canvas it is painted on exportable.
  const painted = await page.waitFor(`(() => {
    const c = document.querySelector("canvas");
    if (!c || c.width === 0) return null;
    try { return c.toDataURL("image/png").length; } catch (e) { return "tainted: " + e.message; }
  })()`);
  assert.equal(typeof painted, "number", String(painted));

  await desktop.x("xdotool", ["key", "Escape"]);
  await waitFor(async () => !(await findAppWindow(desktop, "Vornic capture")), { what: "the overlay to close" });
  await page.waitClosed();
  assert.equal(app.child.exitCode, null);
});

test("the tray's items open the popup and the capture like the shortcuts do", async () => {
  await openTrayMenu(desktop);
  // The pointer rests on the tray icon, near the bottom edge: the popup is pushed up into the work area.
  const loc = (await desktop.x("xdotool", ["getmouselocation", "--shell"])).toString();
  const pointer = { x: +loc.match(/X=(\d+)/)[1], y: +loc.match(/Y=(\d+)/)[1] };
  await pickTrayItem(desktop, 1); // Buka history
  const popup = await findPage(app, POPUP);
  const win = await waitFor(() => findAppWindow(desktop, "Vornic"), { what: "the popup" });
  const want = expectedPopup(pointer, await workArea(desktop));
  assert.deepEqual([win.x, win.y], [want.x, want.y]);
  await waitFor(async () => (await activeWindow(desktop)) === Number(win.id), { what: "the popup to be active" });
  await desktop.x("xdotool", ["key", "Escape"]);
  await popup.waitClosed();

  await openTrayMenu(desktop);
  await pickTrayItem(desktop, 3); // Screenshot fullscreen
  const overlay = await findPage(app, OVERLAY);
  const cover = await waitFor(() => findAppWindow(desktop, "Vornic capture"), { what: "the overlay" });
  assert.deepEqual([cover.x, cover.y, cover.width, cover.height], [0, 0, desktop.width, desktop.height]);
  await waitFor(async () => (await activeWindow(desktop)) === Number(cover.id), { what: "the overlay to be active" });
  await desktop.x("xdotool", ["key", "Escape"]);
  await overlay.waitClosed();
});

test("after the pages' renderer crashes, the overlay on the screen closes and both shortcuts work again", async () => {
  await desktop.x("xdotool", ["mousemove", "500", "400"]);
  await desktop.x("xdotool", ["key", "ctrl+alt+a"]);
  const overlay = await findPage(app, OVERLAY);
  await waitFor(() => findAppWindow(desktop, "Vornic capture"), { what: "the overlay window" });
  // The renderer ends as in a crash; no answer comes back, the page is gone before it could send one.
  overlay.send("Page.crash").catch(() => {});
  await overlay.waitClosed();
  await waitFor(async () => !(await findAppWindow(desktop, "Vornic capture")), { what: "the overlay to close" });
  await waitForLog(home, /the renderer of the overlay page ended; its window is closed/);

  // The pages prepared for the next openings went with it and are replaced: the popup opens and lists
  // what was copied since, and a new capture starts.
  const text = `setelah renderer berhenti ${Date.now()}`;
  await copyWithXclip(desktop, text);
  const { page, win } = await openPopupAt(300, 300);
  await page.waitFor(
    `[...document.querySelectorAll(".clip .preview")].some((e) => e.textContent.includes(${JSON.stringify(text)}))`,
  );
  await closePopupWithEscape(page, win);
  await desktop.x("xdotool", ["key", "ctrl+alt+a"]);
  const next = await findPage(app, OVERLAY);
  await waitFor(() => findAppWindow(desktop, "Vornic capture"), { what: "the next overlay" });
  await desktop.x("xdotool", ["key", "Escape"]);
  await next.waitClosed();
  assert.equal(app.child.exitCode, null);
});
