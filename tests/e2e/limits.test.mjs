// What other programs and other users put in the program's way: a PNG that inflates to gigabytes and a
// file list of twenty thousand names on the clipboard, sixteen megabytes sent to the single-instance
// socket, and a socket, lock file or folder laid by another user where the program's copies meet.
// None of it is recorded, held or believed; the program goes on recording, and a start it refuses
// says why.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, writeFileSync, chownSync } from "node:fs";
import { connect } from "node:net";
import { spawn } from "node:child_process";
import { join } from "node:path";
import { deflateSync, crc32 } from "node:zlib";

import {
  startDesktop,
  makeHome,
  startApp,
  waitStarted,
  waitFor,
  waitForLog,
  readLog,
  openTrayMenu,
  pickTrayItem,
  run,
} from "./harness.mjs";
import { clipRows, copyByXclip, waitForClip, pauseBetweenCopies } from "./clips_lib.mjs";

const APP_ID = "com.vornic-app.desktop";
const NOBODY = 65534;
const asRoot = process.getuid() === 0 && existsSync("/usr/bin/setpriv");

/** A grey PNG of one bit per pixel, all black: 32768² pixels (4 GiB of RGBA) in about 130 KB. */
function pngBomb(side) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc32(body), body.length + 4);
    return out;
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(side, 0);
  ihdr.writeUInt32BE(side, 4);
  ihdr[8] = 1; // bit depth; colour type 0 (grey)
  const rows = Buffer.alloc(side * (1 + side / 8)); // each row: filter byte 0 and zero pixels
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(rows, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

/** A process of another user (nobody) that serves "ok" to everyone on a Unix socket, as a decoy would. */
function decoyOfAnotherUser(path) {
  const script = `
import socket, sys
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(8); print("ready", flush=True)
while True:
    c, _ = s.accept(); c.recv(100); c.sendall(b"ok\\n"); c.close()
`;
  const child = spawn(
    "/usr/bin/setpriv",
    [`--reuid=${NOBODY}`, `--regid=${NOBODY}`, "--clear-groups", "/usr/bin/python3", "-c", script, path],
    { stdio: ["ignore", "pipe", "inherit"] },
  );
  const ready = new Promise((resolve) => child.stdout.once("data", resolve));
  return { child, ready };
}

let desktop;
let home;
let app;
let decoy;
const socketPath = () => join(home.XDG_RUNTIME_DIR, `${APP_ID}.sock`);
before(async () => {
  desktop = await startDesktop();
  home = makeHome("vornic-limits-");
  if (asRoot) {
    // The temporary folder shared by every user, as /tmp is; in it another user has laid out the
    // socket and the lock file under the name this user's copies once met at.
    chmodSync(home.root, 0o711);
    chmodSync(home.TMPDIR, 0o1777);
    const oldName = join(home.TMPDIR, `${APP_ID}-${process.env.USER || process.env.USERNAME || "user"}`);
    decoy = decoyOfAnotherUser(oldName);
    await decoy.ready;
    writeFileSync(`${oldName}.lock`, `${decoy.child.pid}\nvornic\n${process.env.HOSTNAME ?? ""}\n`);
    chownSync(`${oldName}.lock`, NOBODY, NOBODY);
  }
  app = await startApp(desktop, home);
  await waitStarted(app);
});
after(async () => {
  decoy?.child.kill();
  await app?.stop();
  await desktop?.stop();
  home?.remove();
});

test("another user's socket and lock where copies once met neither send the program away nor stop its guard", async (t) => {
  if (!asRoot) return t.skip("needs root and setpriv to act as another user");
  assert.equal(app.child.exitCode, null, "the program runs");
  assert.ok(existsSync(socketPath()), "the guard listens in the user's runtime folder");
  assert.doesNotMatch(readLog(home), /single-instance guard unavailable/);
  // The guard works: a second copy of this user hands over, says so, and ends with 0.
  const second = spawn(process.env.VORNIC_BIN, [], { env: app.env, stdio: ["ignore", "ignore", "pipe"] });
  let said = "";
  second.stderr.on("data", (d) => (said += d));
  const code = await new Promise((resolve) => second.on("exit", resolve));
  assert.equal(code, 0);
  assert.match(said, /Vornic is already running for this user; it was asked to open its settings/);
});

test("a PNG that inflates to 4 GiB is refused from its header, and the copies made right after it are all recorded", async () => {
  const bomb = pngBomb(32768);
  assert.ok(bomb.length < 200 * 1024, `${bomb.length} bytes`);
  await copyByXclip(desktop, bomb, "image/png");
  // Each its own change, as a user copying on at once makes them: none may be lost while the
  // program deals with the picture.
  const texts = [];
  for (let i = 0; i < 3; i++) {
    await pauseBetweenCopies();
    texts.push(`setelah bom ${i} ${Date.now()}`);
    await copyByXclip(desktop, texts[i]);
  }
  for (const text of texts) await waitForClip(home, (r) => r.text === text, `the copy "${text}"`);
  await waitForLog(home, /\[INFO\]\[vornic_lib::clipboard\] image clip of 4294967296 bytes exceeds limit, skipped/);
  assert.ok(!(await clipRows(home)).some((r) => r.kind === "image"), "no image was recorded");
});

test("a file list whose stored text is over maxTextBytes is not recorded; a short one is", async () => {
  // About 1.6 MB as stored, over the default limit of 1 MiB; each name on its own is short.
  const names = Array.from({ length: 30000 }, (_, i) => `file:///home/u/dokumen/laporan-keuangan/berkas-${i}.txt`);
  await copyByXclip(desktop, names.join("\r\n") + "\r\n", "text/uri-list");
  await waitForLog(home, /file list of 30000 items and \d+ bytes exceeds limit, skipped/);
  await copyByXclip(desktop, "file:///home/u/a.txt\r\nfile:///home/u/b.txt\r\n", "text/uri-list");
  const row = await waitForClip(home, (r) => r.kind === "files" && r.text.includes("/home/u/a.txt"), "the short list");
  assert.deepEqual(JSON.parse(row.text), ["/home/u/a.txt", "/home/u/b.txt"]);
  assert.equal((await clipRows(home)).filter((r) => r.kind === "files").length, 1);
});

test("sixteen megabytes without a line end on the guard's socket are dropped after a few bytes", async () => {
  const socket = connect(socketPath());
  const ended = new Promise((resolve) => {
    socket.on("error", () => resolve("dropped"));
    socket.on("close", () => resolve("dropped"));
  });
  socket.on("connect", () => socket.write(Buffer.alloc(16 << 20, 0x78)));
  assert.equal(await ended, "dropped");
  await waitForLog(home, /\[WARN\]\[vornic_lib\] single-instance message over 64 bytes without a line end, connection dropped/);
  assert.equal(app.child.exitCode, null, "the program runs");
});

test("quitting removes the guard's socket", async () => {
  await openTrayMenu(desktop);
  await pickTrayItem(desktop, 7); // Keluar
  const { code } = await waitFor(() => app.child.exitCode !== null && app.exited, { what: "the program to end" });
  assert.equal(code, 0);
  assert.ok(!existsSync(socketPath()), "the socket outlived the program");
});

test("without a runtime folder, a meeting folder another user made first refuses the start and says why", async (t) => {
  if (!asRoot) return t.skip("needs root to lay out a folder as another user");
  const folder = join(home.TMPDIR, `${APP_ID}-${process.getuid()}`);
  mkdirSync(folder, { mode: 0o700 });
  chownSync(folder, NOBODY, NOBODY);
  const env = { ...app.env, XDG_RUNTIME_DIR: "" };
  const refused = await run(process.env.VORNIC_BIN, [], { env, timeout: 30000 }).then(
    () => ({ code: 0, stderr: "" }),
    (e) => ({ code: e.code, stderr: e.message }),
  );
  assert.equal(refused.code, 1);
  const reason = `the folder ${folder} belongs to user ${NOBODY}, not to user ${process.getuid()}`;
  assert.ok(refused.stderr.includes(`Vornic cannot start safely: ${reason}`), refused.stderr);
  assert.ok(readLog(home).includes(reason), "the log says why too");
});
