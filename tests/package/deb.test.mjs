// The Debian package as a user gets it: CPack builds it from this build tree; its files, their modes
// and its dependencies are read back with dpkg-deb; lintian judges it; and the program unpacked from it
// (dpkg -x into a scratch root) starts under Xvfb with a home of its own, records a copy made by
// another program and shows it in its popup, whose page is built into the installed binary.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gunzipSync } from "node:zlib";

import {
  startDesktop,
  makeHome,
  startApp,
  waitStarted,
  waitFor,
  trayIcon,
  findPage,
  copyWithXclip,
  waitForLog,
  run,
} from "../e2e/harness.mjs";

const { VORNIC_CPACK, VORNIC_BUILD_DIR, VORNIC_SOURCE_DIR, VORNIC_VERSION } = process.env;
const ASSETS = join(VORNIC_SOURCE_DIR ?? "", "assets");
const ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256];

let work;
let deb;
before(async () => {
  for (const v of ["VORNIC_CPACK", "VORNIC_BUILD_DIR", "VORNIC_SOURCE_DIR", "VORNIC_VERSION"])
    assert.ok(process.env[v], `${v} must be set (ctest sets it)`);
  work = mkdtempSync(join(tmpdir(), "vornic-package-"));
  const out = join(work, "out");
  await run(VORNIC_CPACK, ["-G", "DEB", "--config", join(VORNIC_BUILD_DIR, "CPackConfig.cmake"), "-B", out], {
    timeout: 300000,
  });
  const debs = readdirSync(out).filter((f) => f.endsWith(".deb"));
  assert.equal(debs.length, 1, `one package in ${out}: ${debs}`);
  deb = join(out, debs[0]);
});
after(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

const field = async (name) => (await run("dpkg-deb", ["-f", deb, name])).toString().trim();

/** The package's entries from `dpkg-deb -c`: path (without the leading "."), mode string, size. */
async function entries() {
  const text = (await run("dpkg-deb", ["-c", deb])).toString();
  return text
    .split("\n")
    .filter(Boolean)
    .map((line) => {
      const [mode, , size, , , ...rest] = line.split(/\s+/);
      return { mode, size: +size, path: rest.join(" ").replace(/^\./, "") };
    });
}

test("the package holds exactly the program, the desktop entry, the icons, the manual page and the licence, with sound modes", async () => {
  assert.equal(await field("Package"), "vornic");
  assert.equal(await field("Version"), `${VORNIC_VERSION}-1`);
  assert.equal(await field("Architecture"), (await run("dpkg", ["--print-architecture"])).toString().trim());

  const list = await entries();
  const files = list.filter((e) => !e.mode.startsWith("d"));
  const want = [
    "/usr/bin/vornic",
    "/usr/share/applications/com.vornic-app.desktop.desktop",
    ...ICON_SIZES.map((s) => `/usr/share/icons/hicolor/${s}x${s}/apps/vornic.png`),
    "/usr/share/icons/hicolor/scalable/apps/vornic.svg",
    "/usr/share/man/man1/vornic.1.gz",
    "/usr/share/doc/vornic/copyright",
    "/usr/share/doc/vornic/changelog.Debian.gz",
  ];
  assert.deepEqual(files.map((f) => f.path).sort(), want.sort());
  for (const f of files) {
    const wantMode = f.path === "/usr/bin/vornic" ? "-rwxr-xr-x" : "-rw-r--r--";
    assert.equal(f.mode, wantMode, f.path);
  }
  for (const d of list.filter((e) => e.mode.startsWith("d"))) assert.equal(d.mode, "drwxr-xr-x", d.path);
});

test("the unpacked files are the project's own: desktop entry, icon pictures, licence, changelog and manual page", async () => {
  const root = join(work, "contents");
  await run("dpkg", ["-x", deb, root]);
  const share = join(root, "usr/share");
  assert.deepEqual(
    readFileSync(join(share, "applications/com.vornic-app.desktop.desktop")),
    readFileSync(join(ASSETS, "com.vornic-app.desktop.desktop")),
  );
  const entry = readFileSync(join(share, "applications/com.vornic-app.desktop.desktop"), "utf8");
  assert.match(entry, /^Exec=vornic$/m);
  assert.match(entry, /^Icon=vornic$/m);
  assert.match(entry, /^Categories=Utility;$/m);
  for (const s of ICON_SIZES)
    assert.deepEqual(
      readFileSync(join(share, `icons/hicolor/${s}x${s}/apps/vornic.png`)),
      readFileSync(join(ASSETS, `icons/vornic-${s}.png`)),
      `${s}x${s}`,
    );
  const copyright = readFileSync(join(share, "doc/vornic/copyright"), "utf8");
  assert.match(copyright, /^Copyright: 2026 Vornic developers$/m);
  assert.match(copyright, /^License: Expat$/m);
  const changelog = gunzipSync(readFileSync(join(share, "doc/vornic/changelog.Debian.gz"))).toString();
  assert.ok(changelog.startsWith(`vornic (${VORNIC_VERSION}-1) `), changelog);
  // The changelog's signer is the package's maintainer.
  assert.ok(changelog.includes(` -- ${await field("Maintainer")}  `), changelog);
  const manual = gunzipSync(readFileSync(join(share, "man/man1/vornic.1.gz"))).toString();
  // Both name the version the program reports, so a new version updates them too.
  assert.ok(manual.startsWith(`.TH VORNIC 1 `) && manual.includes(`"Vornic ${VORNIC_VERSION}"`), manual.slice(0, 200));
});

test("the dependencies name the Qt web engine with its helper process, and each is installable here", async () => {
  const depends = await field("Depends");
  const groups = depends.split(",").map((g) => g.trim());
  const names = groups.map((g) => g.split("|").map((alt) => alt.trim().split(/[\s(]/)[0]));
  const flat = names.flat();
  // From the shared libraries (dpkg-shlibdeps); the helper process comes with the web engine's library.
  for (const must of [
    "libqt6webenginecore6-bin",
    "libqt6webenginewidgets6",
    "libqt6webchannel6",
    "libsqlite3-0",
    "libspng0",
    "libxcb-xfixes0",
    "libc6",
    // Not a library: xdg-open starts the file manager for "open data folder".
    "xdg-utils",
    // Text recognition of image clips: its libraries, and the language data it reads.
    "libtesseract5",
    "libzxing2",
    "tesseract-ocr-ind",
    "tesseract-ocr-eng",
  ])
    assert.ok(flat.includes(must), `Depends names ${must}: ${depends}`);
  // Every group is met by a package installed on this machine (or one it provides), so the names are real.
  const installed = new Set();
  for (const line of (await run("dpkg-query", ["-W", "-f=${Status}\t${Package}\t${Provides}\n"]))
    .toString()
    .split("\n")) {
    const [status, name, provides = ""] = line.split("\t");
    if (status !== "install ok installed") continue;
    installed.add(name);
    for (const p of provides.split(",")) if (p.trim()) installed.add(p.trim().split(/[\s(]/)[0]);
  }
  for (const alts of names)
    assert.ok(
      alts.some((name) => installed.has(name)),
      `no package of "${alts.join(" | ")}" is installed`,
    );
});

test("lintian reports no errors", async () => {
  let output;
  try {
    output = (await run("lintian", ["--no-cfg", deb], { timeout: 300000 })).toString();
  } catch (e) {
    // lintian exits non-zero when it finds errors; its findings are what the test reports.
    output = e.stdout?.toString() ?? e.message;
  }
  const errors = output.split("\n").filter((l) => l.startsWith("E:"));
  assert.deepEqual(errors, [], output);
});

test("the program unpacked from the package starts, docks its icon and shows a copied text in its popup", async () => {
  const root = join(work, "root");
  await run("dpkg", ["-x", deb, root]);
  const desktop = await startDesktop();
  const home = makeHome("vornic-package-home-");
  process.env.VORNIC_BIN = join(root, "usr/bin/vornic");
  const app = await startApp(desktop, home);
  try {
    await waitStarted(app);
    await waitForLog(home, /^\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[INFO\]\[vornic_lib\] Vornic started$/m);
    await waitFor(() => trayIcon(desktop), { what: "the icon docked in trayer" });

    const text = `dari paket ${Date.now()}`;
    await copyWithXclip(desktop, text);
    await desktop.x("xdotool", ["mousemove", "300", "300"]);
    await desktop.x("xdotool", ["key", "ctrl+alt+v"]);
    const page = await findPage(app, "vornic-app://localhost/popup.html");
    try {
      await page.waitFor(
        `[...document.querySelectorAll(".clip .preview")].some((e) => e.textContent.includes(${JSON.stringify(text)}))`,
      );
    } finally {
      page.close();
    }
    assert.equal(app.child.exitCode, null, app.output());
  } finally {
    await app.stop();
    await desktop.stop();
    home.remove();
  }
});
