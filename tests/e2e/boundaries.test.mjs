// The program's boundaries during a user's journey, driven only with keys and other programs (no remote
// debugging port, which would itself be a TCP socket): no TCP or UDP socket in the program or in the
// web engine's processes, no listening socket but its own single-instance one, and a log that never
// holds clip text, names of copied files or image data.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { randomBytes } from "node:crypto";
import { fileURLToPath } from "node:url";

import { startDesktop, makeHome, waitFor, findAppWindow, copyWithXclip, readLog } from "./harness.mjs";
import { startAppUndebugged, processTree, socketsOf, rowCount } from "./hostile_lib.mjs";

const ICON = fileURLToPath(new URL("../../assets/icons/vornic-128.png", import.meta.url));

let desktop;
let home;
let app;
before(async () => {
  desktop = await startDesktop();
  home = makeHome("vornic-bounds-");
  app = startAppUndebugged(desktop, home);
  await waitFor(() => app.output().includes("Vornic started") || app.child.exitCode !== null, {
    timeout: 30000,
    what: "Vornic started",
  });
  assert.equal(app.child.exitCode, null, app.output());
});
after(async () => {
  await app?.stop();
  await desktop?.stop();
  home?.remove();
});


/** TCP/UDP sockets and listening Unix sockets of the program and every process it started. */
function socketReport() {
  const pids = processTree(app.child.pid);
  const inet = socketsOf(pids, ["-p", "-tuan"]);
  const listening = socketsOf(pids, ["-xlp"]);
  return { pids, inet, listening };
}

function assertNoNetwork(when) {
  const { pids, inet, listening } = socketReport();
  assert.ok(pids.length >= 2, `${when}: the web engine's processes are found too (${pids})`);
  assert.deepEqual(inet, [], `${when}: TCP or UDP sockets`);
  // Unix sockets that listen: only the single-instance guard, below the test's own folders.
  for (const line of listening) assert.ok(line.includes(home.root), `${when}: a listening socket ${line}`);
}

test("a journey of copies, the popup and a capture opens no network socket and logs no clip content", async () => {
  const secret = `hostile-secret-${randomBytes(6).toString("hex")}`;
  const fileName = `geheim-${randomBytes(6).toString("hex")}.txt`;
  const filePath = join(home.HOME, fileName);
  writeFileSync(filePath, "the file's content\n");
  const png = readFileSync(ICON);

  // The engine starts its first process with the first prepared page, a moment after the start.
  await waitFor(() => processTree(app.child.pid).length >= 2, { what: "the web engine's processes" });
  assertNoNetwork("after start");
  await copyWithXclip(desktop, `${secret}\nsecond line`);
  await waitFor(async () => (await rowCount(home)) === 1, { what: "the text clip" });
  await copyWithXclip(desktop, `file://${filePath}\r\n`, "text/uri-list");
  await waitFor(async () => (await rowCount(home)) === 2, { what: "the file clip" });
  await copyWithXclip(desktop, png, "image/png");
  await waitFor(async () => (await rowCount(home)) === 3, { what: "the image clip" });

  await desktop.x("xdotool", ["mousemove", "300", "300"]);
  await desktop.x("xdotool", ["key", "ctrl+alt+v"]);
  await waitFor(() => findAppWindow(desktop, "Vornic"), { what: "the popup" });
  assertNoNetwork("with the popup open");
  await desktop.x("xdotool", ["key", "Escape"]);
  await waitFor(async () => !(await findAppWindow(desktop, "Vornic")), { what: "the popup to close" });

  await desktop.x("xdotool", ["key", "ctrl+alt+a"]);
  await waitFor(() => findAppWindow(desktop, "Vornic capture"), { what: "the overlay" });
  assertNoNetwork("with the overlay open");
  await desktop.x("xdotool", ["key", "Escape"]);
  await waitFor(async () => !(await findAppWindow(desktop, "Vornic capture")), { what: "the overlay to close" });
  assertNoNetwork("at the end");

  const log = readLog(home) + app.output();
  assert.ok(log.includes("Vornic started"), "the log was read");
  for (const [what, needle] of [
    ["the clip text", secret],
    ["the copied file's name", fileName],
    ["the copied file's stem", fileName.replace(/\.txt$/, "")],
    ["PNG bytes", "IHDR"],
    ["PNG data as base64", png.subarray(0, 24).toString("base64").slice(0, 24)],
    ["PNG data as hex", png.subarray(8, 24).toString("hex")],
  ])
    assert.ok(!log.includes(needle), `the log holds ${what}`);
  assert.equal(app.child.exitCode, null);
});
