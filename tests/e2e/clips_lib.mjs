// What the clip journeys share besides the harness: a real text editor (a Tk text widget run by wish)
// that is the paste target and a clipboard owner with extra targets, the rows of the program's
// history.db read with the sqlite3 program, the clipboard's bytes read back with xclip, and the
// history popup opened with the shortcut and read from its page.
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";
import { join } from "node:path";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import assert from "node:assert/strict";

import {
  run,
  waitFor,
  findPage,
  findAppWindow,
  activeWindow,
  pageTargets,
  startDesktop,
  makeHome,
  startApp,
  waitStarted,
  readLog,
  copyWithXclip,
} from "./harness.mjs";

export const POPUP = "vornic-app://localhost/popup.html";
const EDITOR_SCRIPT = fileURLToPath(new URL("./journeys_editor.tcl", import.meta.url));

/**
 * A desktop of its own and the program running on it with a home of its own, for all the tests of
 * a file; a settings file, when given, is written first, as a user's earlier choices would have left it.
 */
export async function startProgram({ settings } = {}) {
  const desktop = await startDesktop();
  const home = makeHome();
  if (settings) {
    mkdirSync(home.configDir, { recursive: true });
    writeFileSync(home.settingsFile, JSON.stringify(settings));
  }
  const app = await startApp(desktop, home);
  try {
    await waitStarted(app);
  } catch (e) {
    // The caller never gets hold of them: stop them here, or they would keep the test alive.
    await stopProgram({ desktop, home, app });
    throw e;
  }
  return { desktop, home, app };
}

/** Stops what startProgram started, whatever of it there is. */
export async function stopProgram({ desktop, home, app } = {}) {
  await app?.stop();
  await desktop?.stop();
  home?.remove();
}

const b64 = (text) => Buffer.from(text, "utf8").toString("base64");

/**
 * A Tk editor window on the desktop. Its text and caret are set and read over its standard input,
 * so the test sees exactly what the widget holds; it can also take the clipboard as a program does.
 */
export async function startEditor(desktop, title = "Jurnal editor") {
  const child = spawn("wish", [EDITOR_SCRIPT, title], { env: desktop.env, stdio: ["pipe", "pipe", "pipe"] });
  let buffered = "";
  const lines = [];
  const waiting = [];
  let errors = "";
  child.stderr.on("data", (d) => (errors += d.toString()));
  child.stdout.on("data", (d) => {
    buffered += d.toString();
    for (let nl = buffered.indexOf("\n"); nl >= 0; nl = buffered.indexOf("\n")) {
      const line = buffered.slice(0, nl);
      buffered = buffered.slice(nl + 1);
      if (waiting.length) waiting.shift()(line);
      else lines.push(line);
    }
  });
  const exited = new Promise((r) => child.on("exit", r));
  desktop.processes.push({ child, exited, name: "wish" });
  const nextLine = () =>
    new Promise((resolve, reject) => {
      if (lines.length) return resolve(lines.shift());
      const timer = setTimeout(() => reject(new Error(`the editor did not answer: ${errors}`)), 10000);
      waiting.push((line) => {
        clearTimeout(timer);
        resolve(line);
      });
    });
  const ask = async (command) => {
    child.stdin.write(command + "\n");
    const line = await nextLine();
    if (line.startsWith("ERROR")) throw new Error(`editor: ${line}`);
    return line;
  };
  const ready = await nextLine();
  if (ready !== "READY") throw new Error(`the editor did not start: ${ready} ${errors}`);
  const id = await waitFor(
    async () => {
      const out = (
        await desktop.x("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]).catch(() => "")
      ).toString();
      return out.split("\n").filter(Boolean)[0];
    },
    { what: "the editor window" },
  );
  return {
    id: Number(id),
    title,
    /** The widget's whole text. */
    async text() {
      const line = await ask("get");
      return Buffer.from(line.slice("TEXT ".length), "base64").toString("utf8");
    },
    /** Replaces the text and puts the caret at a Tk index such as "1.5". */
    async setText(text, caret = "end") {
      await ask(`set ${b64(text)} ${caret}`);
    },
    /**
     * Takes the clipboard with the text and, as further targets, extras ({ target: data }); a target
     * written "name/INTEGER" offers its data's numbers as 32-bit values.
     */
    async own(text, extras = {}) {
      const more = Object.entries(extras).flatMap(([type, data]) => [type, b64(data)]);
      await ask(["own", b64(text), ...more].join(" "));
    },
    /** Brings the window to the front with the keyboard focus, as a click on it would. */
    async activate() {
      await desktop.x("xdotool", ["windowactivate", "--sync", String(this.id)]);
      await waitFor(async () => (await activeWindow(desktop)) === this.id, { what: "the editor to be active" });
    },
    stop() {
      child.stdin.end();
      return exited;
    },
  };
}

/** The rows a query yields from the program's database, read with the sqlite3 program. */
export async function dbRows(home, sql) {
  const file = join(home.dataDir, "history.db");
  const out = (await run("sqlite3", ["-json", "-cmd", ".timeout 3000", file, sql])).toString().trim();
  return out === "" ? [] : JSON.parse(out);
}

/** Changes the program's database from outside, as another process holding the file could. */
export async function dbExec(home, sql) {
  await run("sqlite3", ["-cmd", ".timeout 3000", join(home.dataDir, "history.db"), sql]);
}

/** Every clip row, most recently used first, as the popup orders them. */
export function clipRows(home) {
  return dbRows(
    home,
    "SELECT id, kind, text, image_file, width, height, byte_size, source_app, pinned, created_at, last_used_at " +
      "FROM clips ORDER BY pinned DESC, last_used_at DESC, id DESC",
  );
}

/**
 * Waits for the row that a condition picks out of the clips, and returns it; when it does not come,
 * the error carries the end of the program's log, which says why a change was skipped.
 */
export async function waitForClip(home, pick, what = "a clip row") {
  try {
    return await waitFor(async () => (await clipRows(home)).find(pick), { what });
  } catch (e) {
    e.message += `\nthe program's log ends with:\n${readLog(home).split("\n").slice(-15).join("\n")}`;
    throw e;
  }
}

/** The clipboard's bytes for one target, as any program would paste them. */
export async function clipboardBytes(desktop, target = "UTF8_STRING") {
  return desktop.x("xclip", ["-o", "-selection", "clipboard", "-t", target]);
}

/**
 * Copies with xclip and waits until xclip holds the clipboard with exactly these bytes: an earlier
 * xclip offering the same target must not pass for the new one.
 */
export async function copyByXclip(desktop, data, target = "UTF8_STRING") {
  const child = await copyWithXclip(desktop, data, target);
  const want = Buffer.isBuffer(data) ? data : Buffer.from(data, "utf8");
  await waitFor(async () => (await clipboardBytes(desktop, target)).equals(want), {
    what: `xclip's ${target} to be on the clipboard`,
  });
  return child;
}

/** The image files of a clip: does each of "images" and "thumbs" hold one? */
export function clipFiles(home, id) {
  return {
    image: existsSync(join(home.dataDir, "images", `${id}.png`)),
    thumb: existsSync(join(home.dataDir, "thumbs", `${id}.png`)),
  };
}

/**
 * Presses the history shortcut with the pointer at (x, y) over whatever has the focus, and waits for
 * the popup to be shown, active, and its page to be reachable.
 */
export async function openPopup(app, desktop, { x = 400, y = 300 } = {}) {
  await waitFor(async () => !(await pageTargets(app)).some((t) => t.url === POPUP), {
    what: "an earlier popup page to be gone",
  });
  await desktop.x("xdotool", ["mousemove", String(x), String(y)]);
  await desktop.x("xdotool", ["key", "ctrl+alt+v"]);
  const page = await findPage(app, POPUP);
  const win = await waitFor(() => findAppWindow(desktop, "Vornic"), { what: "the popup window" });
  await waitFor(async () => (await activeWindow(desktop)) === Number(win.id), { what: "the popup to be active" });
  return { page, win };
}

/** Closes the popup with Escape (twice when a search is typed) and waits for its page to go. */
export async function closePopup(desktop, page) {
  if (await page.evaluate(`document.querySelector(".search-input")?.value !== ""`)) {
    await desktop.x("xdotool", ["key", "Escape"]);
    await page.waitFor(`document.querySelector(".search-input")?.value === ""`);
  }
  await desktop.x("xdotool", ["key", "Escape"]);
  await page.waitClosed();
}

/** The popup's rows as drawn: clip id, preview text, application name, PIN badge, selection. */
export const ROWS = `[...document.querySelectorAll(".clip")].map((r) => ({
  id: Number(r.dataset.id),
  preview: r.querySelector(".preview")?.textContent ?? null,
  app: r.querySelector(".app")?.textContent.replace("·", "") ?? null,
  pinned: !!r.querySelector(".meta")?.textContent.includes("PIN"),
  selected: r.classList.contains("sel"),
}))`;

/** Waits until the popup's rows satisfy a condition written in the page's terms (rows in scope). */
export function waitRows(page, condition, opts = {}) {
  return page.waitFor(`(() => { const rows = ${ROWS}; return (${condition}) ? rows : null; })()`, opts);
}

/**
 * Lets the program's clipboard debounce window pass between two copies, so that they reach it as
 * two separate changes rather than one burst (a user pausing between copies).
 */
export function pauseBetweenCopies() {
  return new Promise((r) => setTimeout(r, 600));
}

/** Moves the popup's selection with the arrow keys, as a user would, onto the row of a clip. */
export async function selectRow(desktop, page, id) {
  const rows = await waitRows(page, `rows.some((r) => r.id === ${id})`);
  const at = rows.findIndex((r) => r.id === id);
  const sel = rows.findIndex((r) => r.selected);
  const moves = Array(Math.abs(at - sel)).fill(at > sel ? "Down" : "Up");
  if (moves.length) await desktop.x("xdotool", ["key", "--delay", "40", ...moves]);
  await waitRows(page, `rows.find((r) => r.id === ${id})?.selected`);
}

/**
 * Over the active editor: opens the popup, types a search that leaves exactly one clip, presses
 * Enter, and waits for the popup to be gone.
 */
export async function chooseBySearch(app, desktop, search, id) {
  const { page } = await openPopup(app, desktop, { x: 400, y: 300 });
  await desktop.x("xdotool", ["type", "--delay", "30", search]);
  await waitRows(page, `rows.length === 1 && rows[0].id === ${id} && rows[0].selected`);
  await desktop.x("xdotool", ["key", "Return"]);
  await page.waitClosed();
  assert.equal(await findAppWindow(desktop, "Vornic"), undefined, "the popup is gone");
}
