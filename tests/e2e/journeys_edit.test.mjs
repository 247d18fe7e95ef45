// Screenshots that stay editable, and pictures pinned on the screen, as a user meets them: a region
// capture with an arrow, a rectangle, a text, two counters and a blur; opened again from the popup and committed
// unchanged (the same pixels), then with the arrow moved, the rectangle deleted and the text changed (the
// overlay's own drawing of it, and the screen's pixels where the rectangle was); pinned from the popup
// (its pixels on the screen, above a program that takes the focus, moved by a drag, back after a
// restart).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";

import {
  startDesktop,
  makeHome,
  startApp,
  waitStarted,
  waitFor,
  findAppWindow,
  findPage,
  activeWindow,
  copyWithXclip,
  windowInfo,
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
  samePixels,
  captureClip,
  patternColour,
} from "./journeys_lib.mjs";
import { openPopup, startEditor } from "./clips_lib.mjs";

const RED = [0xff, 0x4d, 0x50]; // colour 1 of the palette
const GREEN = [0x05, 0xe1, 0x7a]; // colour 4

/** Waits until the overlay's canvas shows the colour at (x, y): each step is seen before the next one. */
const onCanvas = (page, x, y, colour) =>
  page.waitFor(`(() => {
    const px = document.querySelector("canvas").getContext("2d").getImageData(${x}, ${y}, 1, 1).data;
    return [${colour}].every((v, i) => Math.abs(px[i] - v) <= 24);
  })()`);
/** Waits until the overlay holds n shapes: the drag or click that made one has ended. */
const shapes = (page, n) =>
  page.waitFor(`document.querySelector(".overlay")?.dataset.shapes === "${n}"`);
const toolOn = (page, id) =>
  page.waitFor(
    `document.querySelector("[data-tool='${id}']")?.classList.contains("on")`,
  );
const near = (px, want, tol) =>
  want.every((v, i) => Math.abs(px[i] - v) <= tol);

let desktop;
let home;
let app;
let db;

before(async () => {
  desktop = await startDesktop({ width: 1280, height: 800 });
  home = makeHome("vornic-e2e-edit-");
  await showPicture(desktop, home.root);
  app = await startApp(desktop, home);
  await waitStarted(app);
  db = join(home.dataDir, "history.db");
});
after(async () => {
  if (app) console.log(problems(app));
  await app?.stop();
  await desktop?.stop();
  home?.remove();
});

/** The clipboard's picture once it differs from `before` (a Buffer of an earlier PNG, or null). */
async function newClipboardPicture(before) {
  const png = await waitFor(
    async () => {
      const now = await clipboardPng(desktop);
      return now && (!before || !now.equals(before)) && now;
    },
    { what: "a new image/png on the clipboard" },
  );
  return { png, img: decodePng(png) };
}

/** Opens the popup with the newest clip selected and presses the chord on it. */
async function onNewestClip(chord) {
  const { page } = await openPopup(app, desktop, { x: 900, y: 600 });
  await page.waitFor(
    `document.querySelector(".clip[aria-selected='true']") !== null`,
  );
  await desktop.x("xdotool", ["key", chord]);
  await page.waitClosed();
}

const SEL = { x: 200, y: 150, w: 500, h: 350 };
const ARROW = { x1: 250, y1: 200, x2: 400, y2: 300 };
const RECT = { x: 450, y: 320, w: 100, h: 100 };
const TEXT = { x: 260, y: 400 };
const BLUR = { x: 645, y: 447, w: 120, h: 100 };
const COUNTERS = [
  { x: 600, y: 200 },
  { x: 650, y: 200 },
];
let first;
let firstPng;

test("a region capture with an arrow, a rectangle, a text, two counters and a blur past its corner keeps its unannotated pixels and shapes", async () => {
  const { page } = await startCapture(desktop, app, "ctrl+alt+a", {
    x: 640,
    y: 400,
  });
  await drag(
    desktop,
    { x: SEL.x, y: SEL.y },
    { x: SEL.x + SEL.w, y: SEL.y + SEL.h },
  );
  await page.waitFor(`document.querySelector(".toolbar [data-tool='arrow']")`);
  const tool = (id) =>
    page.waitFor(
      `document.querySelector("[data-tool='${id}']").classList.contains("on")`,
    );
  await desktop.x("xdotool", ["key", "a", "1"]);
  await tool("arrow");
  await drag(
    desktop,
    { x: ARROW.x1, y: ARROW.y1 },
    { x: ARROW.x2, y: ARROW.y2 },
  );
  await onCanvas(
    page,
    (ARROW.x1 + ARROW.x2) / 2,
    (ARROW.y1 + ARROW.y2) / 2,
    RED,
  );
  await shapes(page, 1);
  await desktop.x("xdotool", ["key", "r", "4"]);
  await tool("rect");
  await drag(
    desktop,
    { x: RECT.x, y: RECT.y },
    { x: RECT.x + RECT.w, y: RECT.y + RECT.h },
  );
  await onCanvas(page, RECT.x + RECT.w / 2, RECT.y, GREEN);
  await shapes(page, 2);
  await desktop.x("xdotool", ["key", "t"]);
  await tool("text");
  await desktop.x("xdotool", [
    "mousemove",
    String(TEXT.x),
    String(TEXT.y),
    "click",
    "1",
  ]);
  await page.waitFor(`document.activeElement?.classList.contains("text-box")`);
  await desktop.x("xdotool", ["type", "halo"]);
  await desktop.x("xdotool", ["key", "Return"]);
  await page.waitFor(`!document.querySelector(".text-box")`);
  await shapes(page, 3);
  await desktop.x("xdotool", ["key", "n"]);
  await tool("counter");
  for (const c of COUNTERS)
    await desktop.x("xdotool", [
      "mousemove",
      String(c.x),
      String(c.y),
      "click",
      "1",
    ]);
  await shapes(page, 5);
  // A blur that runs past the selection's corner: its blocks at the edge are made of pixels on both sides.
  await desktop.x("xdotool", ["key", "b"]);
  await tool("blur");
  await drag(
    desktop,
    { x: BLUR.x, y: BLUR.y },
    { x: BLUR.x + BLUR.w, y: BLUR.y + BLUR.h },
  );
  await shapes(page, 6);
  await desktop.x("xdotool", ["key", "Return"]);
  await page.waitClosed();
  first = await captureClip(db);
  ({ png: firstPng } = await newClipboardPicture(null));

  // Beside the clip: the screen's own pixels under the selection and 48 px around it, and the shapes in
  // their order.
  const doc = JSON.parse(
    readFileSync(join(home.dataDir, "edits", `${first.id}.json`), "utf8"),
  );
  const context = {
    x: doc.context.x,
    y: doc.context.y,
    w: doc.context.w,
    h: doc.context.h,
  };
  assert.deepEqual(context, {
    x: SEL.x - 48,
    y: SEL.y - 48,
    w: SEL.w + 96,
    h: SEL.h + 96,
  });
  const source = decodePng(
    readFileSync(join(home.dataDir, "edits", `${first.id}.png`)),
  );
  assert.deepEqual([source.width, source.height], [context.w, context.h]);
  assertShowsScreen(source, context);
  assert.equal(doc.version, 1);
  assert.deepEqual(doc.source, { x: SEL.x, y: SEL.y, w: SEL.w, h: SEL.h });
  assert.deepEqual(
    doc.annotations.map((a) => [a.type, a.text ?? a.n ?? null]),
    [
      ["arrow", null],
      ["rect", null],
      ["text", "halo"],
      ["counter", 1],
      ["counter", 2],
      ["blur", null],
    ],
  );
});

test("edited again and committed unchanged, the screenshot has the first time's pixels exactly", async () => {
  assert.ok(first, "the first journey made the screenshot");
  await onNewestClip("ctrl+e");
  const overlay = await overlayShown();
  await overlay.waitFor(`document.querySelector(".toolbar")`);
  // Something else on the clipboard first, so the commit's picture is seen arriving.
  await copyWithXclip(desktop, "between");
  await desktop.x("xdotool", ["key", "Return"]);
  await overlay.waitClosed();
  const { png } = await newClipboardPicture(null);
  assert.ok(
    samePixels(decodePng(png), decodePng(firstPng)),
    "the same pixels as the first commit",
  );
});

test("edited again: the arrow moved, the rectangle deleted and the text changed, as the overlay drew them", async () => {
  assert.ok(first, "the first journey made the screenshot");
  await onNewestClip("ctrl+e");
  const overlay = await overlayShown();
  await overlay.waitFor(`document.querySelector(".toolbar")`);
  // The select tool takes the arrow by its shaft and moves it 40 px up and to the left.
  await desktop.x("xdotool", ["key", "v"]);
  await toolOn(overlay, "select");
  const mid = { x: (ARROW.x1 + ARROW.x2) / 2, y: (ARROW.y1 + ARROW.y2) / 2 };
  await drag(desktop, mid, { x: mid.x - 40, y: mid.y - 40 });
  await onCanvas(overlay, mid.x - 40, mid.y - 40, RED);
  // It takes the rectangle by its outline; Delete removes it.
  await desktop.x("xdotool", [
    "mousemove",
    String(RECT.x),
    String(RECT.y + 50),
    "click",
    "1",
  ]);
  await desktop.x("xdotool", ["key", "Delete"]);
  await shapes(overlay, 5);
  await overlay.waitFor(`(() => {
    const px = document.querySelector("canvas").getContext("2d").getImageData(${RECT.x + RECT.w / 2}, ${RECT.y}, 1, 1).data;
    return ![${GREEN}].every((v, i) => Math.abs(px[i] - v) <= 24);
  })()`);
  // The text tool on the text opens it with its words; they are replaced.
  await desktop.x("xdotool", ["key", "t"]);
  await desktop.x("xdotool", [
    "mousemove",
    String(TEXT.x + 10),
    String(TEXT.y + 10),
    "click",
    "1",
  ]);
  await overlay.waitFor(
    `document.querySelector(".text-box")?.value === "halo"`,
  );
  await desktop.x("xdotool", ["key", "ctrl+a"]);
  await desktop.x("xdotool", ["type", "dunia"]);
  await desktop.x("xdotool", ["key", "Return"]);
  await overlay.waitFor(`!document.querySelector(".text-box")`);
  // The overlay's own drawing of the selection, its outline and handles left out.
  const inset = 8;
  const reference = await overlay.evaluate(`(() => {
    const d = document.querySelector("canvas").getContext("2d")
      .getImageData(${SEL.x + inset}, ${SEL.y + inset}, ${SEL.w - 2 * inset}, ${SEL.h - 2 * inset}).data;
    return Array.from(d);
  })()`);
  const before = await clipboardPng(desktop);
  await desktop.x("xdotool", ["key", "Return"]);
  await overlay.waitClosed();
  const { img } = await newClipboardPicture(before);
  const second = await captureClip(db, first.id);
  assert.notEqual(second.id, first.id, "a new clip; the first stays");
  assert.equal(
    (
      await dbRows(db, `SELECT count(*) AS n FROM clips WHERE id = ${first.id}`)
    )[0].n,
    1,
  );

  let differ = 0;
  for (let y = 0; y < SEL.h - 2 * inset; y++)
    for (let x = 0; x < SEL.w - 2 * inset; x++) {
      const px = img.at(x + inset, y + inset);
      const at = (y * (SEL.w - 2 * inset) + x) * 4;
      if ([0, 1, 2].some((i) => Math.abs(px[i] - reference[at + i]) > 1))
        differ++;
    }
  assert.equal(
    differ,
    0,
    `the new clip's pixels are those the overlay drew (${differ} differ)`,
  );

  // Where the rectangle was, the screen's own pixels; the arrow is at its new place, not the old.
  const ring = { x: RECT.x - 7, y: RECT.y - 7, w: RECT.w + 14, h: RECT.h + 14 };
  for (let y = ring.y; y < ring.y + ring.h; y++)
    for (let x = ring.x; x < ring.x + ring.w; x++) {
      const px = img.at(x - SEL.x, y - SEL.y);
      assert.ok(
        near(px, patternColour(x, y), 2),
        `the screen at (${x},${y}) where the rectangle was: ${px}`,
      );
    }
  let redOld = 0;
  let redNew = 0;
  for (let y = 0; y < img.height; y++)
    for (let x = 0; x < img.width; x++)
      if (near(img.at(x, y), RED, 24)) {
        const sx = x + SEL.x;
        const sy = y + SEL.y;
        if (sy > ARROW.y2 - 20 && sx > ARROW.x2 - 20) redOld++;
        if (sy < ARROW.y2 - 40 + 5) redNew++;
      }
  assert.equal(redOld, 0, "nothing red is left at the arrow's old head");
  assert.ok(redNew > 300, `red pixels of the moved arrow: ${redNew}`);
  const doc = JSON.parse(
    readFileSync(join(home.dataDir, "edits", `${second.id}.json`), "utf8"),
  );
  assert.deepEqual(
    doc.annotations.map((a) => a.text ?? a.type),
    ["arrow", "dunia", "counter", "counter", "blur"],
  );
});

/** Whether a menu of the program is on the screen (a window that bypasses the window manager). */
async function menuShown() {
  const ids = (
    await desktop
      .x("xdotool", ["search", "--onlyvisible", "--class", "vornic"])
      .catch(() => "")
  )
    .toString()
    .split("\n")
    .filter(Boolean);
  for (const dec of ids) {
    const info = await windowInfo(
      desktop,
      "0x" + Number(dec).toString(16),
    ).catch(() => null);
    if (info?.viewable && info.overrideRedirect) return true;
  }
  return false;
}

/** The overlay's page once its window is on the screen with the focus. */
async function overlayShown() {
  await waitFor(
    async () => {
      const w = await findAppWindow(desktop, "Vornic capture");
      return w && (await activeWindow(desktop)) === Number(w.id);
    },
    { timeout: 30000, what: "the overlay on screen with the focus" },
  );
  return findPage(app, "vornic-app://localhost/overlay.html");
}

test("a pin from the popup shows the picture pixel for pixel above a program that has the focus, moves by a drag and comes back after a restart", async () => {
  const clip = await captureClip(db, first.id);
  const picture = decodePng(
    readFileSync(join(home.dataDir, "images", clip.image_file)),
  );
  const editor = await startEditor(desktop, "Editor di bawah pin");
  await editor.activate();

  // Ctrl+T on the newest clip: the pin opens next to the pointer without taking the focus.
  const { page } = await openPopup(app, desktop, { x: 100, y: 100 });
  await page.waitFor(
    `document.querySelector(".clip[aria-selected='true']") !== null`,
  );
  await desktop.x("xdotool", ["key", "ctrl+t"]);
  await page.waitClosed();
  const pin = await waitFor(() => findAppWindow(desktop, "Vornic pin"), {
    what: "the pin on the screen",
  });
  assert.deepEqual(
    [pin.x, pin.y, pin.width, pin.height],
    [116, 116, picture.width + 2, picture.height + 2],
  );
  assert.notEqual(
    await activeWindow(desktop),
    Number(pin.id),
    "the pin did not take the focus",
  );

  // The editor, brought over the pin with the focus, stays beneath it.
  await desktop.x("xdotool", [
    "windowmove",
    "--sync",
    String(editor.id),
    "60",
    "60",
  ]);
  await desktop.x("xdotool", [
    "windowsize",
    "--sync",
    String(editor.id),
    "900",
    "600",
  ]);
  await editor.activate();
  const stacking = (
    await desktop.x("xprop", ["-root", "_NET_CLIENT_LIST_STACKING"])
  ).toString();
  const order = stacking
    .split("#")[1]
    .split(",")
    .map((s) => Number(s.trim()));
  assert.ok(
    order.indexOf(Number(pin.id)) > order.indexOf(editor.id),
    `the pin above the editor: ${stacking}`,
  );
  assert.notEqual(
    await activeWindow(desktop),
    Number(pin.id),
    "the pin never took the focus",
  );

  // What the screen shows there: the full-screen capture of it, the picture pixel for pixel.
  const shot = await startCapture(desktop, app, "ctrl+alt+f", {
    x: 1200,
    y: 780,
  });
  await shot.page.waitFor(`document.querySelector(".toolbar")`);
  const before = await clipboardPng(desktop);
  await desktop.x("xdotool", ["key", "Return"]);
  await shot.page.waitClosed();
  const { img: screen } = await newClipboardPicture(before);
  let wrong = 0;
  for (let y = 0; y < picture.height; y++)
    for (let x = 0; x < picture.width; x++) {
      const a = screen.at(pin.x + 1 + x, pin.y + 1 + y);
      const b = picture.at(x, y);
      if ([0, 1, 2].some((i) => a[i] !== b[i])) wrong++;
    }
  assert.equal(wrong, 0, "the pin shows the picture's pixels exactly");

  // A drag moves it, and the list kept for the next start says where.
  await drag(
    desktop,
    { x: pin.x + 100, y: pin.y + 100 },
    { x: pin.x + 200, y: pin.y + 150 },
  );
  const moved = { x: pin.x + 100, y: pin.y + 50 };
  await waitFor(
    async () => {
      const w = await findAppWindow(desktop, "Vornic pin");
      return w && w.x === moved.x && w.y === moved.y;
    },
    { what: "the pin at its new place" },
  );
  const kept = () =>
    JSON.parse(readFileSync(join(home.dataDir, "pins.json"), "utf8")).pins;
  await waitFor(() => kept()[0]?.x === moved.x && kept()[0]?.y === moved.y, {
    what: "pins.json with the new place",
  });
  assert.equal(kept()[0].clipId, clip.id);

  // After a restart the pin is there again, where it was, still without the focus.
  await editor.activate();
  await app.stop();
  await waitFor(async () => !(await findAppWindow(desktop, "Vornic pin")), {
    what: "the pin gone with the program",
  });
  app = await startApp(desktop, home);
  await waitStarted(app);
  const again = await waitFor(() => findAppWindow(desktop, "Vornic pin"), {
    what: "the pin after the restart",
  });
  assert.deepEqual(
    [again.x, again.y, again.width, again.height],
    [moved.x, moved.y, pin.width, pin.height],
  );
  // Shown while the editor has the focus, the pin leaves it there.
  assert.equal(
    await activeWindow(desktop),
    editor.id,
    "the editor keeps the focus",
  );

  // The wheel zooms it by a quarter and back.
  await desktop.x("xdotool", [
    "mousemove",
    String(again.x + 50),
    String(again.y + 50),
    "click",
    "4",
  ]);
  const zoomed = await waitFor(
    async () => {
      const w = await findAppWindow(desktop, "Vornic pin");
      return w && w.width !== again.width && w;
    },
    { what: "the pin zoomed" },
  );
  assert.deepEqual(
    [zoomed.width, zoomed.height],
    [picture.width * 1.25 + 2, Math.ceil(picture.height * 1.25) + 2],
  );
  await desktop.x("xdotool", ["click", "5"]);
  await waitFor(
    async () =>
      (await findAppWindow(desktop, "Vornic pin"))?.width === again.width,
    {
      what: "the pin back at its size",
    },
  );

  // Its menu's "Sunting lagi" opens the picture in the capture screen with its shapes.
  await desktop.x("xdotool", ["click", "3"]);
  await waitFor(menuShown, { what: "the pin's menu" });
  await desktop.x("xdotool", ["key", "Down", "Down", "Down", "Return"]);
  const overlay = await overlayShown();
  await overlay.waitFor(
    `document.querySelector(".overlay")?.dataset.shapes === "5"`,
  );
  await desktop.x("xdotool", ["key", "Escape"]);
  await overlay.waitClosed();
  await editor.activate();

  // Clicked, the pin has the keys: Ctrl+C copies its picture, Escape closes it and the list is empty.
  await copyWithXclip(desktop, "before the pin's copy");
  await desktop.x("xdotool", [
    "mousemove",
    String(again.x + 50),
    String(again.y + 50),
    "click",
    "1",
  ]);
  await desktop.x("xdotool", ["key", "ctrl+c"]);
  const { img: copied } = await newClipboardPicture(null);
  assert.ok(
    samePixels(copied, picture),
    "Ctrl+C on the pin copies its picture",
  );
  await desktop.x("xdotool", ["key", "Escape"]);
  await waitFor(async () => !(await findAppWindow(desktop, "Vornic pin")), {
    what: "the pin closed by Escape",
  });
  await waitFor(() => kept().length === 0, {
    what: "pins.json without the pin",
  });
  await editor.stop();
});
