// Hostile input against the running program: page calls that break the rules (wrong types, a 100 MB
// argument text, raw bodies that are no PNG or claim a giant picture), vornic addresses that try to
// leave their folders or break the text, and a document of another origin inside one of the views.
// Each is answered with the program's error, nothing is written, and the program goes on running.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { createServer } from "node:http";

import {
  startDesktop,
  makeHome,
  startApp,
  waitStarted,
  waitFor,
  findPage,
  findAppWindow,
  copyWithXclip,
  openTrayMenu,
  pickTrayItem,
  run,
} from "./harness.mjs";
import { rawCall, channelState, schemeStatuses, filesBelow, modeOf, rowCount } from "./hostile_lib.mjs";
import { logFile } from "./harness.mjs";

const SETTINGS = "vornic-app://localhost/settings.html";
const OVERLAY = "vornic-app://localhost/overlay.html";
const ICON = fileURLToPath(new URL("../../assets/icons/vornic-128.png", import.meta.url));

let desktop;
let home;
let app;
let settingsPage;
before(async () => {
  // The user's usual umask: saved screenshots follow it, the program's own files do not.
  process.umask(0o022);
  desktop = await startDesktop();
  home = makeHome("vornic-hostile-");
  app = await startApp(desktop, home);
  await waitStarted(app);
  await openTrayMenu(desktop);
  await pickTrayItem(desktop, 6); // Settings
  settingsPage = await findPage(app, SETTINGS);
  await settingsPage.waitFor("document.querySelector('#root') && document.querySelector('#root').children.length > 0");
});
after(async () => {
  await app?.stop();
  await desktop?.stop();
  home?.remove();
});

function stateOnDisk() {
  return {
    data: filesBelow(home.dataDir).filter((f) => !/^history\.db-(wal|shm)$/.test(f)),
    settings: readFileSync(home.settingsFile, "utf8"),
    pictures: filesBelow(join(home.HOME, "Pictures")),
  };
}
function assertRunning() {
  assert.equal(app.child.exitCode, null, "the program is still running");
  assert.equal(app.child.signalCode, null, "the program is still running");
}

test("page calls with wrong types or a 100 MB argument text get the argument error and change nothing", async () => {
  const rowsBefore = await rowCount(home);
  const disk = stateOnDisk();
  const cases = [
    ["history_list", `'{"query":null,"offset":0,"limit":"200"}'`, "limit"],
    ["history_list", `'{"query":null,"offset":-1,"limit":200}'`, "offset"],
    ["history_delete", `'{"id":"1"}'`, "id"],
    ["history_set_pinned", `'{"id":1,"pinned":"true"}'`, "pinned"],
    ["history_clear", `'{"keepPinned":1}'`, "keepPinned"],
    ["history_activate", `'{"id":1,"mode":null}'`, "mode"],
    // 100 MB of text where a number belongs: the answer quotes its start only.
    ["history_get_text", `'{"id":"' + "7".repeat(100 * 1024 * 1024) + '"}'`, "id"],
  ];
  for (const [command, argsExpr, member] of cases) {
    const answer = await rawCall(settingsPage, command, argsExpr);
    assert.equal(typeof answer.err, "string", `${command}: ${JSON.stringify(answer).slice(0, 200)}`);
    assert.ok(answer.err.startsWith(`invalid args \`${member}\` for command \`${command}\`: invalid type: `), answer.err.slice(0, 300));
    assert.ok(answer.err.length < 400, `${command}: an answer of ${answer.err.length} characters`);
  }
  // A member given twice, and a text that is no JSON, are refused before any command runs.
  const twice = await rawCall(settingsPage, "history_clear", `'{"keepPinned":false,"keepPinned":true}'`);
  assert.match(twice.err, /^invalid args for command `history_clear`: .*duplicate member "keepPinned"/);
  const huge = await rawCall(settingsPage, "history_clear", `'{"keepPinned":' + "[".repeat(8 * 1024 * 1024)`);
  assert.match(huge.err, /^invalid args for command `history_clear`: /);
  // A settings patch of the wrong type is the documented settings error, and the file stays as it was.
  const patch = await rawCall(settingsPage, "settings_update", `'{"patch":{"history":{"maxItems":"5"}}}'`);
  assert.equal(patch.err.code, "invalid_settings");
  assert.ok(patch.err.message.startsWith("invalid settings: "), patch.err.message);

  assert.equal(await rowCount(home), rowsBefore);
  assert.deepEqual(stateOnDisk(), disk);
  assertRunning();
  assert.equal((await rawCall(settingsPage, "app_info", "'{}'")).ok.paused, false);
});

/**
 * Starts a region capture and returns its session id. The test's calls go through the settings page:
 * a commit closes the overlay before its answer could reach the overlay's own page.
 */
async function startCapture() {
  await desktop.x("xdotool", ["mousemove", "400", "300"]);
  await desktop.x("xdotool", ["key", "ctrl+alt+a"]);
  const overlay = await findPage(app, OVERLAY);
  await waitFor(() => findAppWindow(desktop, "Vornic capture"), { what: "the overlay window" });
  const info = await rawCall(settingsPage, "capture_frame_info", "'{}'");
  assert.ok(info.ok?.sessionId, JSON.stringify(info));
  return { page: settingsPage, overlay, sessionId: info.ok.sessionId };
}

/** A PNG signature and IHDR chunk that name the size, with nothing after them. */
function pngHeaderClaiming(width, height) {
  const b = Buffer.alloc(33);
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]).copy(b, 0);
  b.writeUInt32BE(13, 8);
  b.write("IHDR", 12, "latin1");
  b.writeUInt32BE(width, 16);
  b.writeUInt32BE(height, 20);
  b.set([8, 6, 0, 0, 0], 24);
  b.writeUInt32BE(0, 29); // checksum left wrong on purpose: the size is read before it
  return b;
}

test("capture_commit with a body that is no PNG, or a PNG header that claims 100000×100000, fails and writes nothing", async () => {
  await settingsPage.evaluate("0");
  const patch = await rawCall(settingsPage, "settings_update", `'{"patch":{"capture":{"saveToDisk":true}}}'`);
  assert.equal(patch.ok?.capture?.saveToDisk, true, JSON.stringify(patch));
  const rowsBefore = await rowCount(home);
  const disk = stateOnDisk();

  const bodies = [
    ["no PNG", Buffer.from("GIF89a, or anything else that is not a PNG file"), /^internal error: /],
    ["100000×100000", pngHeaderClaiming(100000, 100000), /^internal error: image of 40000000000 bytes exceeds the 512 MiB decoding limit$/],
    ["a cut-off PNG", readFileSync(ICON).subarray(0, 200), /^internal error: /],
  ];
  for (const [what, bytes, message] of bodies) {
    const { page, overlay, sessionId } = await startCapture();
    // A JSON body instead of raw bytes is refused and keeps the session.
    const json = await rawCall(page, "capture_commit", "'{}'");
    assert.deepEqual(json.err, { code: "internal", message: "internal error: capture_commit expects a raw body" });
    // A session id with a byte outside visible ASCII is read as no id at all.
    const bad = await rawCall(page, "capture_commit", "'{}'", {
      bodyExpr: JSON.stringify(bytes.toString("base64")),
      headersExpr: JSON.stringify(JSON.stringify({ "x-session-id": sessionId + "\u0000", "x-action": "save" })),
    });
    assert.deepEqual(bad.err, { code: "capture_no_session", message: "no matching capture session" }, what);

    const answer = await rawCall(page, "capture_commit", "'{}'", {
      bodyExpr: JSON.stringify(bytes.toString("base64")),
      headersExpr: JSON.stringify(JSON.stringify({ "x-session-id": sessionId, "x-action": "save" })),
    });
    assert.equal(answer.err?.code, "internal", `${what}: ${JSON.stringify(answer)}`);
    assert.match(answer.err.message, message, what);
    await overlay.waitClosed();
    assert.equal(await rowCount(home), rowsBefore, what);
    assert.deepEqual(stateOnDisk().pictures, disk.pictures, what);
    assertRunning();
  }
  const reset = await rawCall(settingsPage, "settings_update", `'{"patch":{"capture":{"saveToDisk":false}}}'`);
  assert.equal(reset.ok?.capture?.saveToDisk, false);
});

test("a saved screenshot keeps the user's file mode; the data folder, settings and log are the user's alone", async () => {
  const patch = await rawCall(settingsPage, "settings_update", `'{"patch":{"capture":{"saveToDisk":true}}}'`);
  assert.equal(patch.ok?.capture?.saveToDisk, true);
  const { page, overlay, sessionId } = await startCapture();
  const answer = await rawCall(page, "capture_commit", "'{}'", {
    bodyExpr: JSON.stringify(readFileSync(ICON).toString("base64")),
    headersExpr: JSON.stringify(JSON.stringify({ "x-session-id": sessionId, "x-action": "save" })),
  });
  assert.ok(answer.ok?.filePath, JSON.stringify(answer));
  assert.equal(modeOf(answer.ok.filePath), 0o644, "0666 less the umask 022");
  assert.deepEqual(readFileSync(answer.ok.filePath), readFileSync(ICON));
  await overlay.waitClosed();
  await rawCall(settingsPage, "settings_update", `'{"patch":{"capture":{"saveToDisk":false}}}'`);

  assert.equal(modeOf(home.dataDir), 0o700, "data folder");
  for (const sub of ["images", "thumbs"]) assert.equal(modeOf(join(home.dataDir, sub)), 0o700, sub);
  assert.equal(modeOf(home.configDir), 0o700, "settings folder");
  assert.equal(modeOf(home.settingsFile), 0o600, "settings file");
  const log = logFile(home);
  assert.ok(log, "a log file exists");
  assert.equal(modeOf(log), 0o600, "log file");
  assert.equal(modeOf(join(log, "..")), 0o700, "log folder");
});

test("vornic addresses with .., NUL, overlong UTF-8 or a 10 kB key answer 404 and serve nothing", async () => {
  // A real clip, so that the routes have files next to which a path could try to climb.
  await copyWithXclip(desktop, readFileSync(ICON), "image/png");
  await waitFor(async () => (await rowCount(home)) >= 1, { what: "the copied image to be recorded" });
  const id = +(await run("sqlite3", [join(home.dataDir, "history.db"), "SELECT max(id) FROM clips"])).toString().trim();
  const disk = stateOnDisk();
  const base = "vornic://localhost/";
  const hostile = [
    `thumb%2F..%2F..%2Fhistory.db`,
    `image%2F..%2Fthumbs%2F${id}`,
    `thumb%2F${id}%2F..%2F${id}`,
    `..%2F..%2F..%2F..%2Fetc%2Fpasswd`,
    `thumb/../../history.db`,
    `thumb%2F${id}%00`,
    `thumb%2F${id}%00.png`,
    `image%2F%00${id}`,
    `thumb%2F%C0%AE%C0%AE%2F${id}`,
    `thumb%2F%C0%B1`,
    `image%2F%E0%80%B1`,
    `frame%2F%C0%AF`,
    `thumb%2F${"1".repeat(10240)}`,
    `image%2F${"9".repeat(10240)}`,
    `frame%2F${"a".repeat(10240)}`,
    `${"x".repeat(10240)}%2F${id}`,
  ];
  const results = await schemeStatuses(settingsPage, [`${base}thumb%2F${id}`, ...hostile.map((p) => base + p)]);
  const [good, ...bad] = results;
  assert.equal(good.status, 200, JSON.stringify(good));
  assert.ok(good.width > 0);
  for (const r of bad) {
    assert.equal(r.width, -1, r.url.slice(0, 120));
    // The web engine itself refuses an encoded NUL before any request; the route's own answer to a NUL
    // is covered by the resource_route fuzz target and the protocol tests.
    if (!r.requested && r.url.includes("%00")) continue;
    assert.equal(r.status, 404, `${r.url.slice(0, 120)}: ${JSON.stringify({ ...r, url: undefined })}`);
  }
  assert.deepEqual(stateOnDisk(), disk);
  assertRunning();
});

test("a document of another origin in one of the views gets no channel", async () => {
  // A page the test serves itself on the loopback address, and a data: document.
  const server = createServer((req, res) => {
    res.writeHead(200, { "content-type": "text/html" });
    res.end("<!doctype html><title>elsewhere</title><p>elsewhere</p>");
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const foreign = [`http://127.0.0.1:${server.address().port}/`, "data:text/html,<title>elsewhere</title>"];
  try {
    for (const url of foreign) {
      await settingsPage.send("Page.navigate", { url }).catch(() => {});
      const where = await waitFor(async () => {
        const href = await settingsPage.evaluate("location.href").catch(() => "");
        return href && href !== "about:blank" ? href : false;
      }, { what: "the view to settle" });
      if (where.startsWith(SETTINGS)) {
        // The view refused to go there: its own page is still in it and still answered.
        assert.equal((await rawCall(settingsPage, "app_info", "'{}'")).ok.paused, false);
        continue;
      }
      await settingsPage.waitFor("document.readyState === 'complete'");
      const state = await channelState(settingsPage);
      assert.ok(
        state === "no transport" || state === "no answer" || /only for the program's own pages/.test(state),
        `${url}: ${state}`,
      );
    }
  } finally {
    server.close();
  }
  assertRunning();
});
