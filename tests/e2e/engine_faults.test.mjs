// The web engine's processes failing under the program: a renderer stopped (SIGSTOP) while the popup is on
// the screen, and the engine's process that starts renderers (the zygote) gone. The program must notice the
// first and close the window as after a crash, and must not try the second for ever.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

import { startDesktop, makeHome, startApp, waitStarted, waitFor, findAppWindow, readLog } from "./harness.mjs";
import { processTree } from "./hostile_lib.mjs";

let desktop;
let home;
let app;
before(async () => {
  desktop = await startDesktop();
  home = makeHome("vornic-engine-");
  // Renderers started from the engine's zygote processes, as under its sandbox (a user's session):
  // the second test takes those away.
  app = await startApp(desktop, home, { extraEnv: { VORNIC_ENGINE_ZYGOTES: "keep" } });
  await waitStarted(app);
});
after(async () => {
  for (const pid of engineProcesses("renderer")) signal(pid, "SIGCONT");
  await app?.stop();
  await desktop?.stop();
  home?.remove();
});

const cmdline = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0");
  } catch {
    return [];
  }
};
const parentOf = (pid) => {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return +stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1];
  } catch {
    return 0;
  }
};

/**
 * The program's web engine processes: the zygotes it started renderers from (its own children), and the
 * renderers, which the zygote forks and which keep its command line.
 */
function engineProcesses(type) {
  if (!app) return [];
  const zygotes = processTree(app.child.pid).filter(
    (pid) => cmdline(pid).includes("--type=zygote") && parentOf(pid) === app.child.pid,
  );
  if (type === "zygote") return zygotes;
  return processTree(app.child.pid).filter(
    (pid) => zygotes.includes(parentOf(pid)) || cmdline(pid).includes("--type=renderer"),
  );
}

function signal(pid, name) {
  try {
    process.kill(pid, name);
  } catch {
    // already gone
  }
}

async function openPopup() {
  await desktop.x("xdotool", ["mousemove", "400", "300"]);
  await desktop.x("xdotool", ["key", "ctrl+alt+v"]);
  return waitFor(() => findAppWindow(desktop, "Vornic"), { what: "the popup" });
}

test("a renderer stopped under the open popup is taken for crashed: the popup closes and the next one works", async () => {
  await openPopup();
  const renderers = engineProcesses("renderer");
  assert.ok(renderers.length >= 1, "the pages' renderer is found");
  for (const pid of renderers) signal(pid, "SIGSTOP");
  // The user presses Escape; the stopped page cannot hear it. The program notices within its deadline.
  await desktop.x("xdotool", ["key", "Escape"]);
  await waitFor(async () => !(await findAppWindow(desktop, "Vornic")), { timeout: 15000, what: "the popup to close" });
  assert.match(readLog(home), /\[WARN\]\[vornic_lib\] the renderer of the popup page does not answer; it is ended/);
  await waitFor(() => renderers.every((pid) => !engineProcesses("renderer").includes(pid)), {
    what: "the stopped renderer to be ended",
  });

  await openPopup();
  await desktop.x("xdotool", ["key", "Escape"]);
  await waitFor(async () => !(await findAppWindow(desktop, "Vornic")), { what: "the next popup to close with Escape" });
  assert.equal(app.child.exitCode, null);
});

test("with the engine unable to start renderers, the pages are tried again less and less often, then no more", async () => {
  // The prepared pages are loaded; then the engine loses the processes it starts renderers from.
  await waitFor(() => engineProcesses("renderer").length >= 1, { what: "a renderer" });
  const zygotes = engineProcesses("zygote");
  assert.ok(zygotes.length >= 1, "the engine's zygote is found");
  const renderers = engineProcesses("renderer");
  for (const pid of zygotes) signal(pid, "SIGKILL");
  for (const pid of renderers) signal(pid, "SIGKILL");

  await waitFor(() => /no more pages are prepared/.test(readLog(home)), {
    timeout: 40000,
    what: "the program to stop preparing pages",
  }).catch((e) => {
    e.message += `\n${readLog(home).split("\n").slice(-15).join("\n")}`;
    throw e;
  });
  const log = readLog(home);
  const retries = [
    ...log.matchAll(/the renderer of the prepared popup page ended; preparing it again in (\d+) ms/g),
  ].map((m) => +m[1]);
  assert.deepEqual(retries.slice(-4), [1000, 2000, 4000, 8000]);
  assert.equal(log.match(/\[ERROR\]\[vornic_lib\] the web engine ended the prepared \w+ page 5 times/g)?.length, 1);
  // The user is told through the tray's notification.
  await waitFor(
    () => /\[INFO\]\[vornic_lib::tray\] told the user: Vornic tidak dapat membuka jendelanya: /.test(readLog(home)),
    {
      what: "the tray's notification",
    },
  );
  assert.equal(app.child.exitCode, null);
});
