// Screenshots as a user takes them: a known picture on the screen, the region shortcut with the pointer on
// one of two monitors, a selection dragged out, an arrow and a rectangle drawn with the overlay's keys and
// the pointer, Enter; then what the user gets: the clipboard's PNG compared pixel by pixel with the picture,
// the history's row and image file, and the saved file named by the pattern. Escape leaves nothing behind,
// and the full-screen shortcut takes the whole monitor.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  mkdirSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";

import {
  startDesktop,
  makeHome,
  startApp,
  waitStarted,
  waitFor,
  findAppWindow,
  copyWithXclip,
  windowTree,
  readLog,
} from "./harness.mjs";
import {
  showPicture,
  decodePng,
  clipboardPng,
  clipboardTargets,
  dbRows,
  drag,
  startCapture,
  problems,
  assertShowsScreen,
  samePixels,
  captureClip,
} from "./journeys_lib.mjs";
import { rawCall } from "./hostile_lib.mjs";

// Two monitors side by side on one X screen.
const MONITORS = [
  { x: 0, y: 0, width: 1280, height: 800 },
  { x: 1280, y: 0, width: 1280, height: 800 },
];
const RED = [0xff, 0x4d, 0x50]; // colour 1 of the palette
const GREEN = [0x05, 0xe1, 0x7a]; // colour 4

let desktop;
let home;
let app;
let shots;
let db;

before(async () => {
  desktop = await startDesktop({ width: 2560, height: 800 });
  await desktop.x("xrandr", [
    "--setmonitor",
    "left",
    "1280/339x800/212+0+0",
    "screen",
  ]);
  await desktop.x("xrandr", [
    "--setmonitor",
    "right",
    "1280/339x800/212+1280+0",
    "none",
  ]);
  home = makeHome("vornic-e2e-capture-");
  shots = join(home.root, "shots");
  // A pattern with the date only: two captures of one day share a name, whatever the clock's second.
  mkdirSync(home.configDir, { recursive: true });
  writeFileSync(
    home.settingsFile,
    JSON.stringify({
      capture: {
        saveToDisk: true,
        saveDir: shots,
        fileNamePattern: "shot-{yyyy}{MM}{dd}",
      },
    }),
  );
  await showPicture(desktop, home.root);
  app = await startApp(desktop, home, { extraEnv: { TZ: "UTC" } });
  await waitStarted(app);
  db = join(home.dataDir, "history.db");
});
after(async () => {
  if (app) console.log(problems(app));
  await app?.stop();
  await desktop?.stop();
  home?.remove();
});

const utcDay = (t) =>
  new Date(t).toISOString().slice(0, 10).replaceAll("-", "");
const near = (px, want, tol) =>
  want.every((v, i) => Math.abs(px[i] - v) <= tol);

test("a region capture copies the selection with its arrow and rectangle, records it and saves it by the pattern", async () => {
  const { page, win } = await startCapture(desktop, app, "ctrl+alt+a", {
    x: 1500,
    y: 600,
  });
  // The overlay lies over the monitor under the pointer, the right one.
  assert.deepEqual(
    { x: win.x, y: win.y, width: win.width, height: win.height },
    MONITORS[1],
  );

  const sel = { x: 1450, y: 150, w: 400, h: 300 };
  await drag(
    desktop,
    { x: sel.x, y: sel.y },
    { x: sel.x + sel.w, y: sel.y + sel.h },
  );
  await page.waitFor(`document.querySelector(".toolbar [data-tool='arrow']")`);
  // The arrow in colour 1, the rectangle in colour 4, chosen with the keys the toolbar names.
  const arrow = { x1: 1500, y1: 200, x2: 1650, y2: 300 };
  const rect = { x: 1700, y: 320, w: 100, h: 100 };
  // Each step shows on the overlay before the next one starts, as the user sees it before going on.
  const mon = MONITORS[1];
  const onCanvas = (x, y, colour) =>
    page.waitFor(`(() => {
      const px = document.querySelector("canvas").getContext("2d").getImageData(${x - mon.x}, ${y - mon.y}, 1, 1).data;
      return [${colour}].every((v, i) => Math.abs(px[i] - v) <= 24);
    })()`);
  const chosen = (tool, colour) =>
    page.waitFor(
      `document.querySelector("[data-tool='${tool}']").classList.contains("on") && document.querySelector("[title='Warna ${colour}']").classList.contains("on")`,
    );
  await desktop.x("xdotool", ["key", "a", "1"]);
  await chosen("arrow", 1);
  await drag(
    desktop,
    { x: arrow.x1, y: arrow.y1 },
    { x: arrow.x2, y: arrow.y2 },
  );
  await onCanvas((arrow.x1 + arrow.x2) / 2, (arrow.y1 + arrow.y2) / 2, RED);
  await desktop.x("xdotool", ["key", "r", "4"]);
  await chosen("rect", 4);
  await drag(
    desktop,
    { x: rect.x, y: rect.y },
    { x: rect.x + rect.w, y: rect.y + rect.h },
  );
  await onCanvas(rect.x + rect.w / 2, rect.y, GREEN);
  const before = Date.now();
  await desktop.x("xdotool", ["key", "Return"]);
  await page.waitClosed();
  const clip = await captureClip(db);
  const afterCommit = Date.now();

  const png = await waitFor(() => clipboardPng(desktop), {
    what: "an image/png on the clipboard",
  });
  const img = decodePng(png);
  assert.deepEqual([img.width, img.height], [sel.w, sel.h]);

  // Around the arrow: its shaft, its head (16 px at the middle width), half its width, the 2 px shadow and
  // antialiasing. The rectangle leaves its inside untouched: only a ring around its outline is drawn.
  const m = 24;
  const inArrow = (x, y) =>
    x >= Math.min(arrow.x1, arrow.x2) - m &&
    x <= Math.max(arrow.x1, arrow.x2) + m &&
    y >= Math.min(arrow.y1, arrow.y2) - m &&
    y <= Math.max(arrow.y1, arrow.y2) + m;
  const ring = 7;
  const inRectRing = (x, y) => {
    const outer =
      x >= rect.x - ring &&
      x <= rect.x + rect.w + ring &&
      y >= rect.y - ring &&
      y <= rect.y + rect.h + ring;
    const inner =
      x > rect.x + ring &&
      x < rect.x + rect.w - ring &&
      y > rect.y + ring &&
      y < rect.y + rect.h - ring;
    return outer && !inner;
  };
  assertShowsScreen(img, sel, (x, y) => inArrow(x, y) || inRectRing(x, y));

  // The strokes are there in their colours, and only where they were drawn.
  let red = 0;
  let green = 0;
  let black = 0;
  for (let y = 0; y < img.height; y++)
    for (let x = 0; x < img.width; x++) {
      const px = img.at(x, y);
      const sx = sel.x + x;
      const sy = sel.y + y;
      if (near(px, RED, 24)) {
        red++;
        assert.ok(inArrow(sx, sy), `red at (${sx},${sy}) away from the arrow`);
      }
      if (near(px, GREEN, 24)) {
        green++;
        assert.ok(
          inRectRing(sx, sy),
          `green at (${sx},${sy}) away from the rectangle`,
        );
      }
      if (near(px, [0, 0, 0], 8)) black++;
    }
  // A 180 px shaft of 4 px and a square outline of 4 × 100 px at 4 px, less what antialiasing softens.
  assert.ok(red > 400, `red arrow pixels: ${red}`);
  assert.ok(green > 1000, `green rectangle pixels: ${green}`);
  assert.ok(black > 300, `shadow pixels: ${black}`);

  // The history's row and its image file hold the same picture.
  assert.equal(clip.kind, "image");
  assert.deepEqual([clip.width, clip.height], [sel.w, sel.h]);
  const stored = decodePng(
    readFileSync(join(home.dataDir, "images", clip.image_file)),
  );
  assert.ok(
    samePixels(stored, img),
    "the history's image equals the clipboard's",
  );

  // The saved file: the pattern's name in the chosen folder, the same pixels.
  const names = readdirSync(shots);
  const day = utcDay(before);
  assert.ok(
    day === utcDay(afterCommit),
    "the day changed during the capture; run again",
  );
  assert.deepEqual(names, [`shot-${day}.png`]);
  const saved = decodePng(readFileSync(join(shots, names[0])));
  assert.ok(
    samePixels(saved, img),
    "the saved file's pixels equal the clipboard's",
  );
});

test("Escape ends a capture with nothing written; the next capture of the day is saved with _2", async () => {
  const text = `vornic e2e clipboard ${Date.now()}`;
  await copyWithXclip(desktop, text);
  await waitFor(
    async () =>
      (await dbRows(db, `SELECT id FROM clips WHERE text = '${text}'`))
        .length === 1,
    {
      what: "the copied text in the history",
    },
  );
  const firstCapture = (
    await dbRows(
      db,
      "SELECT max(id) AS id FROM clips WHERE source_app = 'vornic:capture'",
    )
  )[0].id;
  const files = readdirSync(shots);

  // On the left monitor this time.
  const { page, win } = await startCapture(desktop, app, "ctrl+alt+a", {
    x: 300,
    y: 300,
  });
  assert.deepEqual(
    { x: win.x, y: win.y, width: win.width, height: win.height },
    MONITORS[0],
  );
  await drag(desktop, { x: 100, y: 100 }, { x: 500, y: 400 });
  await page.waitFor(`document.querySelector(".toolbar")`);
  await drag(desktop, { x: 150, y: 150 }, { x: 300, y: 300 });
  await desktop.x("xdotool", ["key", "Escape"]);
  await page.waitClosed();
  await waitFor(async () => !(await findAppWindow(desktop, "Vornic capture")), {
    what: "the overlay to go",
  });
  // The other program still owns the clipboard with its text.
  assert.ok(!(await clipboardTargets(desktop)).includes("image/png"));
  assert.equal(
    (await desktop.x("xclip", ["-o", "-selection", "clipboard"])).toString(),
    text,
  );

  // A capture after it: had Escape written anything, this one would be the third file and clip.
  const second = await startCapture(desktop, app, "ctrl+alt+a", {
    x: 2000,
    y: 700,
  });
  await drag(desktop, { x: 1500, y: 200 }, { x: 1700, y: 350 });
  await second.page.waitFor(`document.querySelector(".toolbar")`);
  await desktop.x("xdotool", ["key", "Return"]);
  await second.page.waitClosed();
  const clip = await captureClip(db, firstCapture);
  assert.deepEqual([clip.width, clip.height], [200, 150]);
  const captures = await dbRows(
    db,
    "SELECT id FROM clips WHERE source_app = 'vornic:capture' ORDER BY id",
  );
  assert.deepEqual(
    captures.map((r) => r.id),
    [firstCapture, clip.id],
  );
  const stem = files[0].replace(/\.png$/, "");
  assert.deepEqual(readdirSync(shots).sort(), [`${stem}.png`, `${stem}_2.png`]);
  const img = decodePng(
    await waitFor(() => clipboardPng(desktop), {
      what: "the second capture on the clipboard",
    }),
  );
  assertShowsScreen(img, { x: 1500, y: 200 });
  const saved = decodePng(readFileSync(join(shots, `${stem}_2.png`)));
  assert.ok(samePixels(saved, img));
});

test("the full-screen shortcut starts with the whole monitor selected: Enter copies all of it", async () => {
  const last = (await dbRows(db, "SELECT max(id) AS id FROM clips"))[0].id;
  const { page } = await startCapture(desktop, app, "ctrl+alt+f", {
    x: 1700,
    y: 400,
  });
  await page.waitFor(`document.querySelector(".toolbar")`);
  await desktop.x("xdotool", ["key", "Return"]);
  await page.waitClosed();
  const clip = await captureClip(db, last);
  assert.deepEqual([clip.width, clip.height], [1280, 800]);
  const img = decodePng(
    await waitFor(() => clipboardPng(desktop), {
      what: "the full-screen capture on the clipboard",
    }),
  );
  assert.deepEqual([img.width, img.height], [1280, 800]);
  // The whole right monitor, pixel for pixel, but for trayer's panel at the bottom.
  const inTray = (sx, sy) =>
    sy >= 800 - 30 && sx >= 1280 - 130 && sx < 1280 + 130;
  assertShowsScreen(img, MONITORS[1], inTray);
});

test("a save folder replaced by a file: the picture is still on the clipboard and in the history, and the tray says so", async () => {
  const last = (await dbRows(db, "SELECT max(id) AS id FROM clips"))[0].id;
  const kept = `${shots}.moved`;
  renameSync(shots, kept);
  writeFileSync(shots, "a file where the folder was");
  try {
    const before = new Set((await windowTree(desktop)).map((w) => w.id));
    const { page } = await startCapture(desktop, app, "ctrl+alt+a", {
      x: 1500,
      y: 600,
    });
    await drag(desktop, { x: 1400, y: 100 }, { x: 1600, y: 250 });
    await page.waitFor(`document.querySelector(".toolbar")`);
    await desktop.x("xdotool", ["key", "Return"]);
    await page.waitClosed();

    const clip = await captureClip(db, last);
    assert.deepEqual([clip.width, clip.height], [200, 150]);
    const img = decodePng(
      await waitFor(() => clipboardPng(desktop), {
        what: "the capture on the clipboard",
      }),
    );
    assertShowsScreen(img, { x: 1400, y: 100 });
    const stored = decodePng(
      readFileSync(join(home.dataDir, "images", clip.image_file)),
    );
    assert.ok(
      samePixels(stored, img),
      "the history's image equals the clipboard's",
    );
    assert.equal(readFileSync(shots, "utf8"), "a file where the folder was");

    // The tray's notification beside the icon, and the log's record of what it said.
    const told = await waitFor(
      () =>
        readLog(home).match(
          /\[INFO\]\[vornic_lib::tray\] (told|could not tell) the user: (.*)/,
        ),
      {
        what: "the notification in the log",
      },
    );
    assert.equal(told[1], "told");
    assert.match(
      told[2],
      /^Tangkapan layar tidak tersimpan: Berkas gambar tidak dapat ditulis ke folder simpanan\. Gambarnya tetap ada di papan klip dan di riwayat\. io error: .*\(/,
    );
    assert.ok(told[2].includes(shots), told[2]);
    assert.match(
      readLog(home),
      /\[WARN\]\[vornic_lib::capture\] could not save the screenshot: io error: /,
    );
    // The balloon is a window of the program's own, shown over the desktop near the tray.
    await waitFor(
      async () =>
        (await windowTree(desktop)).find(
          (w) =>
            !before.has(w.id) &&
            /"vornic"|"Vornic"/.test(w.cls) &&
            w.width > 100 &&
            w.y > 400,
        ),
      { what: "the notification's window near the tray" },
    );
  } finally {
    rmSync(shots);
    renameSync(kept, shots);
  }
});

test("Ctrl+S with notifications on: the log names the saved file and the tray tells its name", async () => {
  const last = (await dbRows(db, "SELECT max(id) AS id FROM clips"))[0].id;
  const before = new Set((await windowTree(desktop)).map((w) => w.id));
  const { page } = await startCapture(desktop, app, "ctrl+alt+a", {
    x: 1500,
    y: 600,
  });
  const on = await rawCall(
    page,
    "settings_update",
    `'{"patch":{"general":{"showNotifications":true}}}'`,
  );
  assert.equal(on.ok?.general?.showNotifications, true, JSON.stringify(on));
  // A region of its own: the same picture as an earlier capture would refresh that clip, not add one.
  await drag(desktop, { x: 1300, y: 300 }, { x: 1550, y: 420 });
  await page.waitFor(`document.querySelector(".toolbar")`);
  await desktop.x("xdotool", ["key", "ctrl+s"]);
  await page.waitClosed();
  await captureClip(db, last);
  await waitFor(() => readLog(home).includes("Tangkapan layar tersimpan"), {
    what: "the notification in the log",
  });

  // Earlier captures saved files too: this one is the newest line.
  const saved = [
    ...readLog(home).matchAll(
      /\[INFO\]\[vornic_lib::capture\] saved the screenshot to (.*)/g,
    ),
  ].at(-1);
  const file = saved[1];
  assert.ok(file.startsWith(shots + "/"), file);
  const name = file.slice(shots.length + 1);
  assert.ok(
    readdirSync(shots).includes(name),
    `${name} in ${readdirSync(shots)}`,
  );
  const told = readLog(home).match(
    /\[INFO\]\[vornic_lib::tray\] (told|could not tell) the user: Tangkapan layar tersimpan: (.*)/,
  );
  assert.equal(told[1], "told");
  assert.ok(told[2].startsWith(name + " "), told[2]);
  await waitFor(
    async () =>
      (await windowTree(desktop)).find(
        (w) =>
          !before.has(w.id) &&
          /"vornic"|"Vornic"/.test(w.cls) &&
          w.width > 100 &&
          w.y > 400,
      ),
    { what: "the notification's window near the tray" },
  );
});
