// The settings window as a user meets it: a second start of the program brings it forward, a shortcut
// recorded in its page moves the global grab (the old chord free for other programs, the new one opening the
// popup), a chord another program holds is refused with the message under its control while the old
// shortcuts keep working, the login switch writes and removes the autostart entry, and the data-folder button
// starts the file manager with that folder.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { spawn } from "node:child_process";

import {
  startDesktop,
  makeHome,
  startApp,
  waitStarted,
  waitFor,
  findPage,
  findAppWindow,
  activeWindow,
  run,
  readLog,
  windowInfo,
} from "./harness.mjs";
import { clickElement, chordFree, holdChord, startCapture, problems } from "./journeys_lib.mjs";

const SETTINGS = "vornic-app://localhost/settings.html";
const POPUP = "vornic-app://localhost/popup.html";
const OVERLAY = "vornic-app://localhost/overlay.html";

let desktop;
let home;
let app;
let opened; // where the stub file manager writes the arguments it was started with
let page;
let win;
let heldHome; // the home of the start with a chord already held

before(async () => {
  desktop = await startDesktop();
  home = makeHome("vornic-e2e-settings-");
  // The file manager of this desktop: a stub first on PATH that writes down its arguments, one a line.
  const bin = join(home.root, "bin");
  mkdirSync(bin);
  opened = join(home.root, "xdg-open.args");
  writeFileSync(
    join(bin, "xdg-open"),
    `#!/bin/sh\nfor a in "$@"; do printf '%s\\n' "$a"; done > '${opened}.tmp' && mv '${opened}.tmp' '${opened}'\n`,
  );
  chmodSync(join(bin, "xdg-open"), 0o755);
  app = await startApp(desktop, home, { extraEnv: { PATH: `${bin}:${process.env.PATH}` } });
  await waitStarted(app);
});
after(async () => {
  if (app) console.log(problems(app));
  await app?.stop();
  await desktop?.stop();
  home?.remove();
  heldHome?.remove();
});

const settingsFile = () => JSON.parse(readFileSync(home.settingsFile, "utf8"));
const secondCopy = () => run(process.env.VORNIC_BIN, [], { env: app.env, timeout: 30000 });
const isActive = async (id) => (await activeWindow(desktop)) === Number(id);
/** Waits until that window is the active one; on a timeout, says which window was active instead. */
const waitActive = (id, what) =>
  waitFor(
    async () => {
      const active = await activeWindow(desktop);
      if (active === Number(id)) return true;
      const name = await desktop.x("xdotool", ["getwindowname", String(active)]).catch(() => "");
      throw new Error(`active: 0x${active.toString(16)} "${name.toString().trim()}"`);
    },
    { what },
  );

/**
 * Another program's window, active in front of everything; close() ends that program. It is a Tk window,
 * and Tk takes the focus for itself when the pointer enters it while no window has the focus, then hands it
 * back to the pointer when the pointer leaves: left on the desktop, it would take the focus from a later
 * window mapped under the pointer, such as the overlay.
 */
async function otherWindow() {
  const child = spawn("wish", [], { env: desktop.env, stdio: ["pipe", "ignore", "ignore"] });
  child.stdin.write('wm title . "another program"\nwm geometry . 500x400+100+100\n');
  const exited = new Promise((r) => child.on("exit", r));
  desktop.processes.push({ child, exited, name: "wish" });
  const id = await waitFor(
    async () => {
      const out = (
        await desktop.x("xdotool", ["search", "--onlyvisible", "--name", "^another program$"]).catch(() => "")
      ).toString();
      return out.split("\n").filter(Boolean)[0];
    },
    { what: "the other program's window" },
  );
  await desktop.x("xdotool", ["windowactivate", "--sync", id]);
  return {
    id,
    close: async () => {
      child.kill();
      await exited;
    },
  };
}

/** The settings page's recorder for a shortcut: what it shows and the line under it. */
const recorderState = (field) =>
  page.evaluate(`(() => {
    const b = document.getElementById("shortcut-${field}");
    const e = document.getElementById("shortcut-${field}-error");
    return { keys: [...b.querySelectorAll(".kbd")].map((k) => k.textContent), bad: b.classList.contains("bad"),
             recording: b.textContent.includes("Tekan kombinasi"), error: e ? e.textContent : null };
  })()`);

/** Brings the settings window to the front and reads where it is now. */
async function focusSettings() {
  await desktop.x("xdotool", ["windowactivate", "--sync", String(Number(win.id))]);
  await waitFor(() => isActive(win.id), { what: "the settings window active" });
  win = await waitFor(() => findAppWindow(desktop, "Vornic: Settings"), { what: "the settings window" });
}

async function record(field, chord) {
  await focusSettings();
  await clickElement(desktop, page, win, `document.getElementById("shortcut-${field}")`);
  await waitFor(async () => (await recorderState(field)).recording, { what: `the ${field} recorder to listen` });
  await desktop.x("xdotool", ["key", chord]);
}

/** Presses a chord and waits for the page it opens; Escape closes it again. */
async function chordOpens(chord, url, title) {
  let opened;
  if (url === OVERLAY) {
    opened = (await startCapture(desktop, app, chord, { x: 600, y: 500 })).page;
  } else {
    await desktop.x("xdotool", ["mousemove", "600", "500", "key", chord]);
    opened = await findPage(app, url);
    const w = await waitFor(() => findAppWindow(desktop, title), { what: `${title} after ${chord}` });
    await waitFor(() => isActive(w.id), { what: `${title} to be active` });
  }
  await desktop.x("xdotool", ["key", "Escape"]);
  await opened.waitClosed();
}

test("a second start of the program brings the settings window forward, also from behind and minimised", async () => {
  await secondCopy();
  page = await findPage(app, SETTINGS);
  win = await waitFor(() => findAppWindow(desktop, "Vornic: Settings"), { what: "the settings window" });
  await waitFor(() => isActive(win.id), { what: "the new settings window to be active" });
  // Settled first: the page has the focus too. Under the sanitizer build, which runs the program several
  // times slower, the new settings window sometimes took the front back from the other program moments
  // after that was brought forward, as if its activation were still on its way.
  await page.waitFor("document.hasFocus()");

  const other = await otherWindow();
  try {
    await waitActive(other.id, "the other program in front");
    await secondCopy();
    await waitActive(win.id, "the settings window in front again");
  } finally {
    await other.close();
  }
  assert.equal((await findAppWindow(desktop, "Vornic: Settings")).id, win.id, "the same window, not a new one");

  const placed = await windowInfo(desktop, win.id);
  await desktop.x("xdotool", ["windowminimize", "--sync", String(Number(win.id))]);
  await waitFor(async () => !(await windowInfo(desktop, win.id)).viewable, { what: "the window minimised" });
  await secondCopy();
  // Back in its place: the window manager animates the restore, and while it does the window is viewable
  // and active but elsewhere on the screen (10 px right and 43 px lower, seen against the fast release
  // build), so a click aimed from its position then missed the page and landed on the desktop.
  await waitFor(
    async () => {
      const now = await windowInfo(desktop, win.id);
      return now.viewable && now.x === placed.x && now.y === placed.y && (await isActive(win.id));
    },
    { what: "the minimised settings window restored in its place and active" },
  );
  // The window manager lists the window again a moment after it is back.
  win = await waitFor(() => findAppWindow(desktop, "Vornic: Settings"), { what: "the restored settings window listed" });
  assert.equal(app.child.exitCode, null);
});

test("a history shortcut recorded in the page frees the old chord and opens the popup with the new one", async () => {
  assert.equal(await chordFree(desktop, "ctrl+alt+v"), false, "the program holds the default chord");
  await record("openHistory", "ctrl+shift+h");
  await waitFor(() => settingsFile().shortcuts.openHistory === "Ctrl+Shift+H", { what: "the new chord stored" });
  await waitFor(async () => (await recorderState("openHistory")).keys.join("+") === "Ctrl+Shift+H", {
    what: "the recorder to show the new chord",
  });
  assert.equal((await recorderState("openHistory")).error, null);
  assert.equal(await chordFree(desktop, "ctrl+alt+v"), true, "the old chord is free for other programs");
  assert.equal(await chordFree(desktop, "ctrl+shift+h"), false, "the program holds the new chord");
  await chordOpens("ctrl+shift+h", POPUP, "Vornic");
});

test("a chord another program holds is refused under its control, and the old shortcuts keep working", async () => {
  const holder = await holdChord(desktop, "ctrl+shift+j");
  try {
    await record("captureRegion", "ctrl+shift+j");
    const shown = await waitFor(
      async () => {
        const s = await recorderState("captureRegion");
        return s.error !== null && s;
      },
      { what: "the message under the recorder" },
    );
    assert.match(shown.error, /^Pintasan tidak tersedia — shortcut unavailable: Ctrl\+Shift\+J: /);
    assert.ok(shown.bad, "the recorder is marked");
    assert.equal(shown.keys.join("+"), "Ctrl+Alt+A", "the recorder shows the shortcut in force");
    assert.deepEqual(settingsFile().shortcuts, {
      openHistory: "Ctrl+Shift+H",
      captureRegion: "Ctrl+Alt+A",
      captureFullscreen: "Ctrl+Alt+F",
    });
    for (const chord of ["ctrl+shift+h", "ctrl+alt+a", "ctrl+alt+f"])
      assert.equal(await chordFree(desktop, chord), false, `the program still holds ${chord}`);
    await chordOpens("ctrl+alt+a", OVERLAY, "Vornic capture");
    await chordOpens("ctrl+shift+h", POPUP, "Vornic");
  } finally {
    await holder.release();
  }
});

test("the login switch writes and removes the autostart entry; the data-folder button opens the data folder", async () => {
  const entry = join(home.XDG_CONFIG_HOME, "autostart", "com.vornic-app.desktop.desktop");
  assert.equal(existsSync(entry), false);
  await focusSettings();
  await clickElement(desktop, page, win, `document.getElementById("tab-general")`);
  await page.waitFor(`document.getElementById("tab-general").classList.contains("on")`);
  await clickElement(desktop, page, win, `document.getElementById("general-launchAtLogin")`);
  await waitFor(() => existsSync(entry) && settingsFile().general.launchAtLogin === true, {
    what: "the autostart entry",
  });
  const text = readFileSync(entry, "utf8");
  assert.match(text, /^\[Desktop Entry\]$/m);
  assert.match(text, /^Type=Application$/m);
  const exec = text.match(/^Exec=(.*)$/m)?.[1];
  assert.ok(exec?.includes(process.env.VORNIC_BIN.replace(/^.*\//, "")), `Exec=${exec}`);
  assert.equal(await page.evaluate(`document.getElementById("general-launchAtLogin").checked`), true);

  await clickElement(desktop, page, win, `document.getElementById("general-launchAtLogin")`);
  await waitFor(() => !existsSync(entry) && settingsFile().general.launchAtLogin === false, {
    what: "the autostart entry removed",
  });

  await clickElement(
    desktop,
    page,
    win,
    `[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Buka folder")`,
  );
  const args = await waitFor(() => existsSync(opened) && readFileSync(opened, "utf8"), {
    what: "the file manager started",
  });
  assert.deepEqual(args.split("\n").filter(Boolean), [home.dataDir]);
});

test("typing in a field and closing the window with its title bar keeps what was typed", async () => {
  await focusSettings();
  await clickElement(desktop, page, win, `document.getElementById("tab-history")`);
  await page.waitFor(`document.getElementById("tab-history").classList.contains("on")`);
  await clickElement(desktop, page, win, `document.getElementById("history-ignoredApps")`);
  await page.waitFor(`document.activeElement?.id === "history-ignoredApps"`);
  // No Enter (that saves by itself): the field still has the focus when the window closes.
  await desktop.x("xdotool", ["key", "ctrl+a", "type", "--delay", "20", "gimp-2.10"]);
  await page.waitFor(`document.getElementById("history-ignoredApps").value === "gimp-2.10"`);
  // As the title bar's close button does: the window manager asks the window to close.
  await desktop.x("xdotool", ["key", "alt+F4"]);
  await waitFor(async () => !(await findAppWindow(desktop, "Vornic: Settings")), { what: "the window to close" });
  await page.waitClosed();
  assert.deepEqual(settingsFile().history.ignoredApps, ["gimp-2.10"]);
  assert.equal(app.child.exitCode, null);
});

test("a chord another program holds at start takes only its own shortcut, and the page and the tray say so", async () => {
  await app.stop();
  const holder = await holdChord(desktop, "ctrl+alt+v");
  const fresh = (heldHome = makeHome("vornic-e2e-settings-held-"));
  try {
    app = await startApp(desktop, fresh);
    await waitStarted(app);
    // The two capture shortcuts are registered all the same.
    assert.equal(await chordFree(desktop, "ctrl+alt+a"), false, "the program holds ctrl+alt+a");
    assert.equal(await chordFree(desktop, "ctrl+alt+f"), false, "the program holds ctrl+alt+f");
    await chordOpens("ctrl+alt+a", OVERLAY, "Vornic capture");
    // Told once, through the tray, naming the held one only.
    const told = await waitFor(
      () => readLog(fresh).match(/\[INFO\]\[vornic_lib::tray\] told the user: Shortcut tidak aktif: .*/g),
      { what: "the tray's notification" },
    );
    assert.equal(told.length, 1);
    assert.match(told[0], /Ctrl\+Alt\+V/);
    assert.doesNotMatch(told[0], /Ctrl\+Alt\+[AF]/);

    await run(process.env.VORNIC_BIN, [], { env: app.env, timeout: 30000 });
    page = await findPage(app, SETTINGS);
    const hints = () =>
      page.evaluate(`[...document.querySelectorAll(".row .row-hint")].slice(0, 3).map((e) => e.textContent)`);
    const shown = await waitFor(async () => ((await hints()).length === 3 ? hints() : null), {
      what: "the shortcut states on the page",
    });
    assert.match(shown[0], /^Dipakai aplikasi lain, tidak aktif: /);
    assert.deepEqual(shown.slice(1), ["Aktif", "Aktif"]);
    const retries = `[...document.querySelectorAll("button")].filter((b) => b.textContent.trim() === "Coba lagi").length`;
    assert.equal(await page.evaluate(retries), 1, "a retry for the held one only");
  } finally {
    await holder.release();
  }
  // Once the other program let go, a retry from the page takes the chord.
  win = await waitFor(() => findAppWindow(desktop, "Vornic: Settings"), {
    what: "the settings window",
  });
  await focusSettings();
  await clickElement(
    desktop,
    page,
    win,
    `[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Coba lagi")`,
  );
  await waitFor(async () => (await page.evaluate(`document.querySelector(".row .row-hint").textContent`)) === "Aktif", {
    what: "the first shortcut working after the retry",
  });
  assert.equal(await chordFree(desktop, "ctrl+alt+v"), false, "the program holds ctrl+alt+v now");
});
