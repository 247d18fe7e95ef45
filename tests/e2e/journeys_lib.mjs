// Helpers of the capture, settings and HiDPI journeys: a known picture on the screen (the root window's
// background), PNG decoding to compare pixels, the clipboard's image bytes, the rows of
// history.db through the sqlite3 program, the pointer and keys of a user, and another X client that grabs a
// global key combination.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";

import {
  run,
  waitFor,
  findAppWindow,
  findPage,
  activeWindow,
} from "./harness.mjs";

export { decodePng } from "../../ui/tests/browser/png.mjs";

const BLOCK = 40;

/**
 * The known picture: blocks of 40 px whose colours differ from each neighbour, all of them blue enough that
 * no pixel comes close to a palette colour of the annotations (red #ff4d50, green #05e17a) or to black.
 */
export function patternColour(x, y) {
  const bx = Math.floor(x / BLOCK);
  const by = Math.floor(y / BLOCK);
  return [
    20 + ((bx * 37) % 80),
    20 + ((by * 53) % 80),
    160 + (((bx + 2 * by) * 29) % 90),
  ];
}

function patternPpm(width, height) {
  const header = Buffer.from(`P6\n${width} ${height}\n255\n`);
  const body = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++)
      body.set(patternColour(x, y), (y * width + x) * 3);
  return Buffer.concat([header, body]);
}

/**
 * Lays the known picture over the whole root window as its background. The X server draws it wherever no
 * window covers the root, at once and again after a window goes, so the screen at (x, y) shows
 * patternColour(x, y) wherever no window covers it.
 */
export async function showPicture(desktop, dir) {
  const tool = process.env.VORNIC_ROOT_PICTURE;
  if (!tool)
    throw new Error("VORNIC_ROOT_PICTURE must name the root-picture helper");
  const ppm = join(dir, "picture.ppm");
  writeFileSync(ppm, patternPpm(desktop.width, desktop.height));
  await run(tool, [ppm], { env: desktop.env });
}

/**
 * Asserts that every pixel of a decoded picture taken at origin (screen pixels) shows the known picture
 * there, opaque and within 2 levels, except where skip(screenX, screenY) says.
 */
export function assertShowsScreen(img, origin, skip = () => false) {
  const wrong = [];
  for (let y = 0; y < img.height; y++)
    for (let x = 0; x < img.width; x++) {
      const sx = origin.x + x;
      const sy = origin.y + y;
      if (skip(sx, sy)) continue;
      const px = img.at(x, y);
      const want = patternColour(sx, sy);
      if (want.some((v, i) => Math.abs(px[i] - v) > 2) || px[3] !== 255)
        wrong.push(`(${x},${y})=${px} want ${want}`);
    }
  assert.equal(
    wrong.length,
    0,
    `${wrong.length} pixels differ from the screen: ${wrong.slice(0, 5).join("; ")}`,
  );
}

/** Whether two decoded pictures have the same size and the same pixels. */
export function samePixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return false;
  for (let y = 0; y < a.height; y++)
    for (let x = 0; x < a.width; x++)
      if (a.at(x, y).some((v, i) => v !== b.at(x, y)[i])) return false;
  return true;
}

/** The clipboard's targets, as another program asks for them. */
export async function clipboardTargets(desktop) {
  return (
    await desktop
      .x("xclip", ["-o", "-selection", "clipboard", "-t", "TARGETS"])
      .catch(() => "")
  )
    .toString()
    .split("\n")
    .filter(Boolean);
}

/** The clipboard's image/png bytes, or null when it offers none. */
export async function clipboardPng(desktop) {
  if (!(await clipboardTargets(desktop)).includes("image/png")) return null;
  return desktop.x("xclip", [
    "-o",
    "-selection",
    "clipboard",
    "-t",
    "image/png",
  ]);
}

/** The rows of a query on the history database, as objects (sqlite3's JSON output). */
export async function dbRows(dbPath, sql) {
  const out = (await run("sqlite3", ["-json", "-readonly", dbPath, sql]))
    .toString()
    .trim();
  return out ? JSON.parse(out) : [];
}

/** The newest clip a capture recorded in the history at `dbPath`, once there is one newer than `after` with its image file named. */
export function captureClip(dbPath, after = 0) {
  return waitFor(
    async () =>
      (
        await dbRows(
          dbPath,
          `SELECT * FROM clips WHERE source_app = 'vornic:capture' AND image_file IS NOT NULL AND id > ${after} ORDER BY id DESC`,
        )
      )[0],
    { what: "the capture's clip in history.db" },
  );
}

/** Moves the pointer, presses the primary button, moves in a few steps to the end and lets go, as a hand does. */
export async function drag(desktop, from, to, { steps = 4 } = {}) {
  const args = ["mousemove", String(from.x), String(from.y), "mousedown", "1"];
  for (let i = 1; i <= steps; i++) {
    const x = Math.round(from.x + ((to.x - from.x) * i) / steps);
    const y = Math.round(from.y + ((to.y - from.y) * i) / steps);
    args.push("mousemove", String(x), String(y));
  }
  args.push("mouseup", "1");
  await desktop.x("xdotool", args);
}

/**
 * Clicks the middle of an element with the pointer, as a user does. `element` is an expression of the page
 * that gives the element; the page's window has its client area at win.x, win.y (scale 1).
 */
export async function clickElement(desktop, page, win, element) {
  const r = await page.waitFor(`(() => {
    const el = ${element};
    if (!el) return null;
    // A field below the fold of a long tab is brought into view first, as a user would scroll to it.
    el.scrollIntoView({ block: "nearest", inline: "nearest", behavior: "instant" });
    const b = el.getBoundingClientRect();
    return b.width > 0 ? { x: b.x + b.width / 2, y: b.y + b.height / 2 } : null;
  })()`);
  const x = Math.round(win.x + r.x);
  const y = Math.round(win.y + r.y);
  await desktop.x("xdotool", ["mousemove", String(x), String(y), "click", "1"]);
}

/** Tries to grab a key combination such as "ctrl+alt+v" as another program: true when it was free. */
export async function chordFree(desktop, chord) {
  const tool = process.env.VORNIC_GRAB_KEY;
  if (!tool)
    throw new Error("VORNIC_GRAB_KEY must name the key-grabbing helper");
  return run(tool, ["probe", chord], { env: desktop.env }).then(
    () => true,
    (e) => {
      if (e.code === 1) return false;
      throw e;
    },
  );
}

/** Another program that holds a key combination until release() (it hands the presses on to the focus). */
export async function holdChord(desktop, chord) {
  const tool = process.env.VORNIC_GRAB_KEY;
  if (!tool)
    throw new Error("VORNIC_GRAB_KEY must name the key-grabbing helper");
  const child = spawn(tool, ["hold", chord], {
    env: desktop.env,
    stdio: ["pipe", "pipe", "pipe"],
  });
  let out = "";
  child.stdout.on("data", (d) => (out += d));
  const exited = new Promise((r) => child.on("exit", r));
  desktop.processes.push({ child, exited, name: "x_grab_key" });
  await waitFor(
    () => {
      if (out.includes("taken") || child.exitCode !== null)
        throw new Error(`${chord} is held by another client`);
      return out.includes("held");
    },
    { what: `the helper to hold ${chord}` },
  );
  return {
    release: async () => {
      child.stdin.end();
      await exited;
    },
  };
}

const WATCHDOG = "overlay never became visible, cancelling capture session";
const watchdogCount = (app) => app.output().split(WATCHDOG).length - 1;

/**
 * Presses a capture chord with the pointer at p and resolves with the overlay's page and window once the
 * overlay is on screen with the keyboard focus. A capture whose overlay did not show within the program's
 * 6 s (its watchdog's warning in the log: a machine too loaded to start the page in time) is started once
 * more, as a user would press the chord again; a second such cancel fails.
 */
export async function startCapture(desktop, app, chord, p) {
  for (let attempt = 1; ; attempt++) {
    const cancelled = watchdogCount(app);
    await desktop.x("xdotool", [
      "mousemove",
      String(p.x),
      String(p.y),
      "key",
      chord,
    ]);
    const win = await waitFor(
      async () => {
        if (watchdogCount(app) > cancelled) return "cancelled";
        const w = await findAppWindow(desktop, "Vornic capture");
        return w && (await activeWindow(desktop)) === Number(w.id) && w;
      },
      { timeout: 30000, what: "the overlay on screen with the focus" },
    );
    if (win !== "cancelled") {
      const page = await findPage(app, "vornic-app://localhost/overlay.html");
      return { page, win };
    }
    if (attempt === 2)
      throw new Error("the overlay did not show within 6 s twice in a row");
  }
}

/** The program's warnings and errors, for the record of a journey that failed. */
export function problems(app) {
  return app
    .output()
    .split("\n")
    .filter((l) => /\]\[(WARN|ERROR)\]/.test(l))
    .join("\n");
}
