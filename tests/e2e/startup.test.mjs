// First start, the tray, a second copy, quitting, and a start-up that cannot succeed.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, statSync, writeFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";

import {
  startDesktop,
  makeHome,
  startApp,
  waitStarted,
  waitFor,
  trayIcon,
  startTray,
  findPage,
  findAppWindow,
  openTrayMenu,
  pickTrayItem,
  waitForLog,
  readLog,
  pageTargets,
  run,
} from "./harness.mjs";

let desktop;
before(async () => {
  desktop = await startDesktop();
});
after(async () => {
  await desktop?.stop();
});

test("a first start creates the folders, the settings file and the log, docks the icon, and quits with 0", async () => {
  const home = makeHome();
  const app = await startApp(desktop, home);
  try {
    await waitStarted(app);
    assert.ok(statSync(home.dataDir).isDirectory());
    for (const name of ["images", "thumbs"]) assert.ok(statSync(join(home.dataDir, name)).isDirectory(), name);
    assert.ok(existsSync(join(home.dataDir, "history.db")));
    const settings = JSON.parse(readFileSync(home.settingsFile, "utf8"));
    assert.equal(settings.shortcuts.openHistory, "Ctrl+Alt+V");
    await waitForLog(home, /^\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[INFO\]\[vornic_lib\] Vornic started$/m);

    const icon = await waitFor(() => trayIcon(desktop), {
      what: "the icon docked in trayer",
    });
    assert.ok(icon.width >= 16 && icon.height >= 16, `icon ${icon.width}x${icon.height}`);
    // No window at start: the program lives in the tray.
    assert.deepEqual(await pageTargets(app), []);

    const settingsBefore = readFileSync(home.settingsFile);
    await openTrayMenu(desktop);
    await pickTrayItem(desktop, 7); // Keluar
    const { code } = await waitFor(() => app.child.exitCode !== null && app.exited, { what: "the program to end" });
    assert.equal(code, 0);
    assert.deepEqual(readFileSync(home.settingsFile), settingsBefore);
    assert.match(readLog(home), /\[INFO\]\[vornic_lib::tray\] quit chosen in the tray menu\n[\s\S]*\[INFO\]\[vornic_lib\] Vornic quitting \(exit code 0\)/);
    // The web engine's start-up chatter stays out of the program's output.
    assert.ok(!app.output().includes("qt.webenginecontext"), app.output());
  } finally {
    await app.stop();
    home.remove();
  }
});

test("the tray menu opens the settings window once for two requests; a second copy exits 0 and shows it", async () => {
  const home = makeHome();
  const app = await startApp(desktop, home);
  try {
    await waitStarted(app);
    await openTrayMenu(desktop);
    await pickTrayItem(desktop, 6); // Settings
    const page = await findPage(app, "vornic-app://localhost/settings.html");
    const first = await waitFor(() => findAppWindow(desktop, "Vornic: Settings"), { what: "the settings window" });
    // Logical 700×540 at 100 %, centred in the work area of its monitor.
    assert.equal(first.width, 700);
    assert.equal(first.height, 540);

    // The user closes nothing and asks again: the same window comes to the front.
    await openTrayMenu(desktop);
    await pickTrayItem(desktop, 6);
    const second = await run(process.env.VORNIC_BIN, [], {
      env: app.env,
      timeout: 30000,
    }).then(
      () => 0,
      (e) => e.code,
    );
    assert.equal(second, 0, "the second copy exits 0");
    await waitFor(async () => (await findAppWindow(desktop, "Vornic: Settings"))?.id === first.id, {
      what: "the settings window still the same one",
    });
    const targets = (await pageTargets(app)).filter((t) => t.url.endsWith("/settings.html"));
    assert.equal(targets.length, 1, "one settings page");
    assert.equal(await page.evaluate("document.title"), "Vornic: Settings");
    assert.equal(app.child.exitCode, null, "the first copy keeps running");

    // Closing it leaves the program in the tray, and asking again makes a fresh window.
    // As the title bar's close button does: the window manager asks the window to close.
    await desktop.x("xdotool", ["windowactivate", "--sync", String(Number(first.id)), "key", "alt+F4"]);
    await waitFor(async () => !(await findAppWindow(desktop, "Vornic: Settings")), { what: "the window to close" });
    await page.waitClosed();
    assert.equal(app.child.exitCode, null, "closing the last window does not end the program");
    await run(process.env.VORNIC_BIN, [], { env: app.env, timeout: 30000 });
    await waitFor(() => findAppWindow(desktop, "Vornic: Settings"), {
      what: "a new settings window",
    });
  } finally {
    await app.stop();
    home.remove();
  }
});

test("a copy killed without cleaning up does not stop the next one", async () => {
  const home = makeHome();
  const first = await startApp(desktop, home);
  await waitStarted(first);
  first.child.kill("SIGKILL");
  await first.exited;
  await waitFor(async () => !(await trayIcon(desktop)), {
    what: "the old icon to go",
  });
  const second = await startApp(desktop, home);
  try {
    await waitStarted(second);
    await waitFor(() => trayIcon(desktop), { what: "the new icon" });
  } finally {
    await second.stop();
    home.remove();
  }
});

test("a data folder that cannot be created ends start-up with the message and no tray icon", async () => {
  const home = makeHome();
  mkdirSync(home.XDG_DATA_HOME, { recursive: true });
  writeFileSync(home.dataDir, "a file where the data folder should be");
  const app = await startApp(desktop, home);
  try {
    // The dialog says what is wrong and where; its one button quits.
    await answerStartDialog("Return");
    await waitForLog(
      home,
      /\[INFO\]\[vornic_lib\] told the user: Vornic tidak dapat dimulai: Folder data .* adalah sebuah berkas, bukan folder\. {2}Rincian teknis: io error: /,
    );
    const { code } = await waitFor(() => app.child.exitCode !== null && app.exited, {
      timeout: 30000,
      what: "the program to end",
    });
    assert.notEqual(code, 0);
    assert.match(app.output(), /error while building Vornic: io error: /);
    await waitForLog(home, /\[ERROR\]\[vornic_lib\] error while building Vornic: io error: /);
    assert.doesNotMatch(app.output(), /Vornic started/);
    assert.equal(await trayIcon(desktop), undefined);
  } finally {
    await app.stop();
    home.remove();
  }
});

/** Waits for the dialog of a start that failed, brings it to the front and presses a key in it. */
async function answerStartDialog(key) {
  const dialog = await waitFor(() => findAppWindow(desktop, "Vornic tidak dapat dimulai"), {
    timeout: 30000,
    what: "the dialog of the failed start",
  });
  await desktop.x("xdotool", ["windowactivate", "--sync", String(Number(dialog.id))]);
  await desktop.x("xdotool", ["key", key]);
  return dialog;
}

test("a database that is not one is moved aside with its -wal and -shm at the user's word, and the program starts with a fresh one", async () => {
  const home = makeHome();
  mkdirSync(home.dataDir, { recursive: true });
  const db = join(home.dataDir, "history.db");
  const junk = Buffer.alloc(8192, 0x5a);
  writeFileSync(db, junk);
  writeFileSync(`${db}-wal`, "the old log");
  writeFileSync(`${db}-shm`, "the old index");
  const app = await startApp(desktop, home);
  try {
    await answerStartDialog("Return"); // the default button: "Pindahkan dan mulai baru"
    await waitStarted(app);
    const told = readLog(home).match(/\[INFO\]\[vornic_lib\] told the user: (.*)/)[1];
    assert.match(
      told,
      /^Vornic tidak dapat dimulai: Berkas riwayat .*history\.db rusak atau bukan basis data Vornic\. Vornic dapat memindahkannya ke .*history\.db\.broken-\d{8}-\d{6} \(tidak ada yang dihapus\) dan memulai riwayat baru\. {2}Rincian teknis: database error: file is not a database$/,
    );
    const aside = readdirSync(home.dataDir)
      .filter((n) => n.startsWith("history.db.broken-"))
      .sort();
    const [stem] = aside;
    assert.match(stem, /^history\.db\.broken-\d{8}-\d{6}$/);
    assert.deepEqual(aside, [stem, `${stem}-shm`, `${stem}-wal`]);
    assert.ok(told.includes(stem), "the dialog named the new name");
    assert.deepEqual(readFileSync(join(home.dataDir, stem)), junk);
    assert.equal(readFileSync(join(home.dataDir, `${stem}-wal`), "utf8"), "the old log");
    assert.equal(readFileSync(join(home.dataDir, `${stem}-shm`), "utf8"), "the old index");
    assert.equal(readFileSync(db).subarray(0, 16).toString("latin1"), "SQLite format 3\0");
    await waitFor(() => trayIcon(desktop), {
      what: "the icon docked in trayer",
    });
  } finally {
    await app.stop();
    home.remove();
  }
});

test("with no tray host at start the program keeps running and docks its icon when one appears", async () => {
  const bare = await startDesktop({ tray: false });
  const home = makeHome();
  const app = await startApp(bare, home);
  try {
    await waitStarted(app);
    await waitForLog(home, /\[WARN\]\[vornic_lib::tray\] no system tray on this desktop yet/);
    assert.equal(await trayIcon(bare), undefined);
    await startTray(bare);
    const icon = await waitFor(() => trayIcon(bare), {
      what: "the icon to dock in the new tray",
    });
    assert.ok(icon.width >= 16);
    assert.equal(app.child.exitCode, null);
  } finally {
    await app.stop();
    await bare.stop();
    home.remove();
  }
});
